# Adverts through the app: our own stand-in networks, a rewarded unlock that outlives the
# run, the visit-only opening without adverts, and a whole play-through with our cards.

# A video watched to its end in one run opens the item for good: the second run, with the
# same data folder and no adverts at all, finds it unlocked (the check runs it).
app_run(ads_unlock EXPECT 0 CHECK ${APP_FIXTURE}/check_ads_unlock.cmake
  ARGS --headless --ads fill --network on --scene jellydecoration --data-dir data --log run.log
       --replay ${APP_REPLAYS}/ads_unlock_fill.replay)

# With no adverts a lock's tap opens the item for this visit only: nothing is stored, and
# the next run finds it locked again.
app_run(ads_unlock_off EXPECT 0 CHECK ${APP_FIXTURE}/check_ads_unlock_off.cmake
  ARGS --headless --ads off --network on --scene jellydecoration --data-dir data --log run.log
       --replay ${APP_REPLAYS}/ads_unlock_off.replay)

# The whole play-through with our own cards: a full-screen advert only when a menu or a
# chain's first scene comes on, never in the first minute.
app_run(ads_play_through GL EXPECT 0 CHECK ${APP_FIXTURE}/check_ads_play_through.cmake
  ARGS --headless --ads house --seconds 90 --data-dir data --log-times --log run.log
       --replay ${APP_REPLAYS}/flow_play_through.replay)

# The advert and network flags take only their words.
app_run(bad_ads EXPECT 2 MESSAGE "--ads: \"loud\" is not off, house, fill or fail" ARGS --headless --ads loud)
app_run(bad_network EXPECT 2 MESSAGE "--network: \"maybe\" is not on or off" ARGS --headless --network maybe)
