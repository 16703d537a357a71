# The real game, headless: for each sweet a child's meal in its eating scene, nine bites
# and home. The replay's last wait fails the run (exit 3) if the menu never loads.
foreach(sweet_scene jelly:eatjelly lollipop:eatcandy chocolate:eatchocolate)
  string(REPLACE ":" ";" pair ${sweet_scene})
  list(GET pair 0 sweet)
  list(GET pair 1 scene)
  app_run(eat_${sweet} EXPECT 0 CHECK ${APP_FIXTURE}/check_meal.cmake
    ARGS --headless --data-dir data --scene ${scene} --log run.log
         --replay ${APP_REPLAYS}/eat_${sweet}.replay)
endforeach()

# The whole meal of each sweet, decorated and then eaten: the plate shows what was picked.
foreach(entry lollipop:decoration jelly:jellydecoration chocolate:chocolatedecoration)
  string(REPLACE ":" ";" fields ${entry})
  list(GET fields 0 sweet)
  list(GET fields 1 scene)
  app_run(meal_eaten_${sweet} EXPECT 0 CHECK ${APP_FIXTURE}/check_meal_eaten.cmake
    ARGS --headless --data-dir data --scene ${scene} --log run.log
         --replay ${APP_REPLAYS}/meal_${sweet}.replay)
endforeach()
