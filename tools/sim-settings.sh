# Sourced by tools that lay out a program folder on the simulated USB reader.
# write_sim_settings FILE: "sekonic.ini", 25 lines: USB connection, 38400, no second tray,
# one-sided machine and paper, "dat", no wait, no darkness limit, no stop on error, 1000 idle
# polls, no barcode, no imprint, Sekonic, no SR-410, the reserved "02", no Nanhao pause,
# 750 ms ticks, "28", no separator.
write_sim_settings() {
  printf '%s\r\n' ' 2 ' ' 0 ' ' 0 ' ' 0 ' ' 0 ' 'dat' '00' ' 0 ' '' ' 0 ' ' 1000 ' ' 0 ' \
    ' 0 ' '' ' 0 ' ' 0 ' ' 0 ' ' 0 ' ' 0 ' '02' ' 0 ' ' 1 ' '28' ' 0 ' '' >"$1"
}
