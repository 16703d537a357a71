# For each sweet a child's play of its moulding and freezing scenes (the piping bag held
# over the mould, let go once halfway and held again until the mould is full, the
# lollipop's stick put in, the fridge door tapped and the sweet dragged in) into its
# decoration scene. The replay's last wait fails the run (exit 3) if the decoration scene
# never loads; the timed log shows the freezing clock's length.
sweet_runs(NAME mould_freeze REPLAY mould_freeze CHECK ${APP_FIXTURE}/check_freezing_clock.cmake
  ARGS --log-times SWEETS jelly:jellymoulding lollipop:moulding chocolate:chocolatemoulding)
