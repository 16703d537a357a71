# For each sweet a child decorates it in its decoration scene (every category, the sauce
# twice, swiping the panel to reach the rest) and goes on to its meal. The replay's last
# wait fails the run (exit 3) if the eating scene never loads.
sweet_runs(NAME meal REPLAY meal CHECK ${APP_FIXTURE}/check_meal_decoration.cmake
  SWEETS lollipop:decoration jelly:jellydecoration chocolate:chocolatedecoration)
