// SPDX-License-Identifier: MIT
// Runs the program on a console whose cells can be read back, and checks
// what its clearing leaves there. For the Windows tests.
//
//   console_clear_probe PROGRAM OUTPUT    start a hidden console of its own
//                                         (CREATE_NO_WINDOW) and check there
//   console_clear_probe --detached PROGRAM OUTPUT
//                                         run the program with no console
//
// The program's standard input is NUL, so its input has ended at once;
// standard output goes to OUTPUT, standard error to OUTPUT.err. Prints what
// it found and exits with 0 when all was as it should be.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr WORD program_attribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE;
constexpr WORD junk_attribute = FOREGROUND_GREEN | BACKGROUND_RED;

std::wstring widen(const char* text)
{
    std::wstring wide;
    for (; *text != '\0'; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

HANDLE open_for_child(const std::wstring& path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs command line with the given standard handles and creation flags;
// returns its exit code.
DWORD run(std::wstring command_line, HANDLE input, HANDLE output, HANDLE error, DWORD flags)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("cannot start a process: error %lu\n", GetLastError());
        return 1000;
    }
    WaitForSingleObject(process.hThread, INFINITE);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1000;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

DWORD run_program(const char* program, const char* output, DWORD flags)
{
    const HANDLE input = open_for_child(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = open_for_child(widen(output), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = open_for_child(widen(output) + L".err", GENERIC_WRITE, CREATE_ALWAYS);
    const DWORD code = run(L"\"" + widen(program) + L"\"", input, out, err, flags);
    CloseHandle(input);
    CloseHandle(out);
    CloseHandle(err);
    return code;
}

// On the hidden console: fill it with junk, run the program, read it back.
int check_clearing(const char* program, const char* output)
{
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) {
        std::printf("no console to check\n");
        return 1;
    }
    const COORD size = info.dwSize;
    const DWORD cells = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterA(screen, 'X', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(screen, junk_attribute, cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(screen, COORD{5, 3});
    // What the console has when the program starts.
    SetConsoleTextAttribute(screen, program_attribute);

    const DWORD code = run_program(program, output, 0);

    DWORD wrong_cells = 0;
    std::string row(static_cast<size_t>(size.X), '\0');
    std::basic_string<WORD> attributes(static_cast<size_t>(size.X), 0);
    for (SHORT y = 0; y < size.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterA(screen, row.data(), static_cast<DWORD>(size.X), COORD{0, y}, &read);
        ReadConsoleOutputAttribute(screen, attributes.data(), static_cast<DWORD>(size.X), COORD{0, y}, &read);
        for (SHORT x = 0; x < size.X; ++x) {
            if (row[static_cast<size_t>(x)] != ' ' || attributes[static_cast<size_t>(x)] != program_attribute)
                ++wrong_cells;
        }
    }
    GetConsoleScreenBufferInfo(screen, &info);
    std::printf("exit code %lu, %lu of %lu cells not blank in the start attribute, cursor at %d,%d\n", code,
                wrong_cells, cells, info.dwCursorPosition.X, info.dwCursorPosition.Y);
    const bool cleared = wrong_cells == 0 && info.dwCursorPosition.X == 0 && info.dwCursorPosition.Y == 0;
    return code == 0 && cleared ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--detached") {
        const DWORD code = run_program(argv[2], argv[3], DETACHED_PROCESS);
        std::printf("exit code %lu\n", code);
        return code == 0 ? 0 : 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--on-this-console")
        return check_clearing(argv[2], argv[3]);
    if (argc != 3) {
        std::printf("usage: console_clear_probe [--detached] PROGRAM OUTPUT\n");
        return 2;
    }
    std::fflush(stdout);
    const std::wstring self =
        L"\"" + widen(argv[0]) + L"\" --on-this-console \"" + widen(argv[1]) + L"\" \"" + widen(argv[2]) + L"\"";
    return static_cast<int>(run(self, GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                                GetStdHandle(STD_ERROR_HANDLE), CREATE_NO_WINDOW));
}
