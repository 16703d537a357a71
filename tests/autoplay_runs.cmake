# The game plays itself (--autoplay) through each sweet's chain, from the splash to the
# menu again, on a 16:9 screen and on a 4:3 tablet. A run that gets stuck ends with 3;
# the check reads the scene loads from its log.
foreach(sweet jelly lollipop chocolate)
  foreach(shape 16x9:1280x720 4x3:1024x768)
    string(REPLACE ":" ";" fields ${shape})
    list(GET fields 0 name)
    list(GET fields 1 size)
    app_run(autoplay_${sweet}_${name} EXPECT 0 CHECK ${APP_FIXTURE}/check_autoplay.cmake
      ARGS --headless --autoplay ${sweet} --size ${size} --seconds 400 --data-dir data --log run.log)
  endforeach()
endforeach()
# All three in a row with our own adverts, which come at the breaks: the autoplay waits
# for each advert's close button and never touches the card or the banner under it.
app_run(autoplay_all_house EXPECT 0 CHECK ${APP_FIXTURE}/check_autoplay.cmake
  ARGS --headless --autoplay --ads house --seconds 900 --data-dir data --log run.log)
# What it reads on a fixture scene drawn with our art: a still finger's tip on the rate
# button (it taps the button beside it instead), and a finger that shows a way to drag.
set(AUTOPLAY_FIXTURE --headless --content ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/autoplay --fixtures
  --data-dir data --autoplay jelly --log run.log)
app_run(autoplay_taps_beside_the_rate_button EXPECT 0 CHECK ${APP_FIXTURE}/check_autoplay_point.cmake
  ARGS ${AUTOPLAY_FIXTURE} --scene point --seconds 5)
app_run(autoplay_drags_the_way_a_finger_goes EXPECT 0 CHECK ${APP_FIXTURE}/check_autoplay_path.cmake
  ARGS ${AUTOPLAY_FIXTURE} --scene path --seconds 7 --dump 6.5:end.json)

# In a window (SDL's dummy video, real time) it plays too: the menu's play button by 7 s.
app_run(autoplay_window EXPECT 0 MESSAGE "autoplay: tap play"
  ARGS --autoplay jelly --seconds 7 --data-dir data)
app_run(autoplay_bad_sweet EXPECT 2 MESSAGE "--autoplay: \"cake\" is not jelly, lollipop, chocolate or all"
  ARGS --headless --autoplay cake)
