# SPDX-License-Identifier: MIT
# The program's hardening, on every toolchain that takes it: program_options
# gets each flag that the compiler or linker takes without a word.

# A builder's own hardening wins: a distribution sets its level (Debian's
# dpkg-buildflags, through CXXFLAGS, CPPFLAGS and LDFLAGS), which a flag of
# the same kind added here, after the builder's, would override. So a
# hardening flag is added only where the builder's flags have none of its
# kind: none that matches its pattern.
set(builder_flags "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
function(add_hardening kind pattern flag)
  if(NOT builder_flags MATCHES "${pattern}")
    add_checked_options(${kind} program_options INTERFACE ${flag})
  endif()
endfunction()

if(STRINGVERGLEICH_HARDEN AND MSVC)
  # Control-flow guard and shadow stacks; address-space randomisation, also
  # above 4 GiB, and no executable data are the linker's defaults.
  add_hardening(compile "guard:cf" /guard:cf)
  add_hardening(link "guard:cf" /guard:cf)
  add_hardening(link "CETCOMPAT" /CETCOMPAT)
elseif(STRINGVERGLEICH_HARDEN AND WIN32)
  # MinGW: address-space randomisation, also above 4 GiB, and no executable data.
  add_hardening(link "dynamicbase" -Wl,--dynamicbase)
  add_hardening(link "nxcompat" -Wl,--nxcompat)
  add_hardening(link "high-entropy-va" -Wl,--high-entropy-va)
elseif(STRINGVERGLEICH_HARDEN)
  # A static build stays at a fixed address: relocating itself at every start
  # would cost more than the rest of its run.
  if(NOT STRINGVERGLEICH_STATIC AND NOT builder_flags MATCHES "(^| )-(f|fno-|no-|static-)?(pie|PIE)")
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  endif()
  # Fortification needs the optimiser, so Debug builds go without it. Some
  # compilers define a level of their own, which a second definition would
  # draw a warning for.
  if(NOT builder_flags MATCHES "_FORTIFY_SOURCE")
    target_compile_options(program_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3>)
  endif()
  add_hardening(compile "-f(no-)?stack-protector" -fstack-protector-strong)
  add_hardening(compile "-f(no-)?stack-clash-protection" -fstack-clash-protection)
  # Control-flow protection: CET on x86, pointer authentication and BTI on
  # aarch64; each compiler takes the one for its target. On aarch64 BTI takes
  # effect only where every object linked carries its note, which Debian 12's
  # C library lacks: its programs sign their own return addresses alone.
  add_hardening(compile "-fcf-protection" -fcf-protection)
  add_hardening(compile "-mbranch-protection" -mbranch-protection=standard)
  # Linkers without GNU's options go without these.
  add_hardening(link "relro" -Wl,-z,relro)
  add_hardening(link "z,?(now|lazy)" -Wl,-z,now)
  add_hardening(link "execstack" -Wl,-z,noexecstack)
endif()
