# The real game, headless: for each sweet a child's play from the menu through the
# mixing scene (every ingredient tapped when offered, the mixer stirred until the
# mixture is done) into the moulding scene. The replay's last wait fails the run
# (exit 3) if the moulding scene never loads.
foreach(sweet_next jelly:jellymoulding lollipop:moulding chocolate:chocolatemoulding)
  string(REPLACE ":" ";" pair ${sweet_next})
  list(GET pair 0 sweet)
  list(GET pair 1 next)
  app_run(mixing_${sweet} EXPECT 0 MESSAGE "${next}"
    ARGS --headless --data-dir data --replay ${APP_REPLAYS}/mixing_${sweet}.replay)
endforeach()
