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
# In a window (SDL's dummy video, real time) it plays too: the menu's play button by 7 s.
app_run(autoplay_window EXPECT 0 MESSAGE "autoplay: tap play"
  ARGS --autoplay jelly --seconds 7 --data-dir data)
app_run(autoplay_bad_sweet EXPECT 2 MESSAGE "--autoplay: \"cake\" is not jelly, lollipop, chocolate or all"
  ARGS --headless --autoplay cake)
