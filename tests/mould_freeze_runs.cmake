# The real game, headless: for each sweet a child's play of its moulding and freezing
# scenes (the piping bag held over the mould, let go once halfway and held again until
# the mould is full, the lollipop's stick put in, the fridge door tapped and the sweet
# dragged in) into its decoration scene. The replay's last wait fails the run (exit 3)
# if the decoration scene never loads; the timed log shows the freezing clock's length.
foreach(sweet_moulding jelly:jellymoulding lollipop:moulding chocolate:chocolatemoulding)
  string(REPLACE ":" ";" pair ${sweet_moulding})
  list(GET pair 0 sweet)
  list(GET pair 1 moulding)
  app_run(mould_freeze_${sweet} EXPECT 0 CHECK ${APP_FIXTURE}/check_freezing_clock.cmake
    ARGS --headless --data-dir data --log-times --log run.log --scene ${moulding}
         --replay ${APP_REPLAYS}/mould_freeze_${sweet}.replay)
endforeach()
