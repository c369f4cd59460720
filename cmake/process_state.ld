/* Gathers the writable data of the game's code and of the tests' own files
   (not GoogleTest's, the standard library's or the host layer's) into two
   sections, so that a test binary can keep that data as the program's start
   leaves it and put it back before each test case
   (tests/support/clean_start.cpp). Added to the default script. */
SECTIONS
{
  quarnel_state_data : ALIGN(64)
  {
    PROVIDE_HIDDEN(__quarnel_state_data_start = .);
    *libquarnel_pc.a:*(.data .data.[!r]* .data.rel .data.rel.local .data.rel.local.*)
    *libquarnel_game.a:*(.data .data.[!r]* .data.rel .data.rel.local .data.rel.local.*)
    *libquarnel_data.a:*(.data .data.[!r]* .data.rel .data.rel.local .data.rel.local.*)
    *libquarnel_render.a:*(.data .data.[!r]* .data.rel .data.rel.local .data.rel.local.*)
    *libquarnel_common.a:*(.data .data.[!r]* .data.rel .data.rel.local .data.rel.local.*)
    *libquarnel_console.a:*(.data .data.[!r]* .data.rel .data.rel.local .data.rel.local.*)
    *libquarnel_testdata.a:*(.data .data.[!r]* .data.rel .data.rel.local .data.rel.local.*)
    *quarnel_tests_*.dir/*(.data .data.[!r]* .data.rel .data.rel.local .data.rel.local.*)
    PROVIDE_HIDDEN(__quarnel_state_data_end = .);
  }
}
INSERT AFTER .data;

SECTIONS
{
  quarnel_state_bss (NOLOAD) : ALIGN(64)
  {
    PROVIDE_HIDDEN(__quarnel_state_bss_start = .);
    *libquarnel_pc.a:*(.bss .bss.*)
    *libquarnel_game.a:*(.bss .bss.*)
    *libquarnel_data.a:*(.bss .bss.*)
    *libquarnel_render.a:*(.bss .bss.*)
    *libquarnel_common.a:*(.bss .bss.*)
    *libquarnel_console.a:*(.bss .bss.*)
    *libquarnel_testdata.a:*(.bss .bss.*)
    *quarnel_tests_*.dir/*(.bss .bss.*)
    PROVIDE_HIDDEN(__quarnel_state_bss_end = .);
  }
}
INSERT AFTER .bss;
