# For each sweet a child's meal in its eating scene, nine bites and home. The replay's
# last wait fails the run (exit 3) if the menu never loads.
sweet_runs(NAME eat REPLAY eat CHECK ${APP_FIXTURE}/check_meal.cmake
  SWEETS jelly:eatjelly lollipop:eatcandy chocolate:eatchocolate)

# The whole meal of each sweet, decorated and then eaten: the plate shows what was picked.
sweet_runs(NAME meal_eaten REPLAY meal CHECK ${APP_FIXTURE}/check_meal_eaten.cmake
  SWEETS lollipop:decoration jelly:jellydecoration chocolate:chocolatedecoration)
