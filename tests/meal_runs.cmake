# The real game, headless: for each sweet a child decorates it in its decoration scene
# (every category, the sauce twice, swiping the panel to reach the rest) and goes on to
# its meal. The replay's last wait fails the run (exit 3) if the eating scene never loads.
foreach(entry lollipop:decoration jelly:jellydecoration chocolate:chocolatedecoration)
  string(REPLACE ":" ";" fields ${entry})
  list(GET fields 0 sweet)
  list(GET fields 1 scene)
  app_run(meal_${sweet} EXPECT 0 CHECK ${APP_FIXTURE}/check_meal_decoration.cmake
    ARGS --headless --data-dir data --scene ${scene} --log run.log
         --replay ${APP_REPLAYS}/meal_${sweet}.replay)
endforeach()
