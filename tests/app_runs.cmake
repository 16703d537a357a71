# Whole runs of build/sweetlab: replays against a fixture game, dumps, screenshots and
# exit codes. Each entry runs the app through tests/fixtures/app/run.cmake, which
# checks the exit code, a piece of the message and, optionally, the files written.
set(APP_FIXTURE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/app)
set(APP_REPLAYS ${CMAKE_CURRENT_SOURCE_DIR}/replays)
set(APP_RUN_DIR ${CMAKE_CURRENT_BINARY_DIR}/app_runs)

# app_run(NAME EXPECT code [GL|NODISPLAY] [MESSAGE text] [CHECK script] ARGS flags...)
# Runs draw with SDL's software renderer unless GL is given. The GL runs go through
# Mesa's offscreen driver, which leaves allocations of its own behind at exit, so leak
# checks are off for those; the software runs keep them on for our code.
# NODISPLAY runs with no display and no video driver chosen, as on a machine without one.
function(app_run name)
  cmake_parse_arguments(R "GL;NODISPLAY" "EXPECT;MESSAGE;CHECK" "ARGS" ${ARGN})
  if(R_NODISPLAY)
    set(env "SDL_AUDIODRIVER=dummy")
  elseif(R_GL)
    set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0")
  else()
    set(env "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  endif()
  string(REPLACE ";" "|" args "${R_ARGS}")
  add_test(NAME app_${name} COMMAND ${CMAKE_COMMAND}
    -DAPP=$<TARGET_FILE:sweetlab> -DWORK=${APP_RUN_DIR}/${name} -DEXPECT=${R_EXPECT}
    "-DMESSAGE=${R_MESSAGE}" "-DCHECK=${R_CHECK}" "-DARGS=${args}"
    -DFIXTURE=${APP_FIXTURE} -DREPLAYS=${APP_REPLAYS}
    -P ${APP_FIXTURE}/run.cmake)
  set_tests_properties(app_${name} PROPERTIES TIMEOUT 180 ENVIRONMENT "${env}")
  if(R_NODISPLAY)
    set_tests_properties(app_${name} PROPERTIES ENVIRONMENT_MODIFICATION
      "SDL_VIDEODRIVER=unset:;DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
  endif()
endfunction()

# sweet_runs(NAME prefix REPLAY stem CHECK script [ARGS flags...] SWEETS sweet:scene...)
# The real game, headless, once for each sweet: app_NAME_<sweet> starts at its scene and
# plays tests/replays/<REPLAY>_<sweet>.replay, logging to run.log for the CHECK script.
function(sweet_runs)
  cmake_parse_arguments(S "" "NAME;REPLAY;CHECK" "ARGS;SWEETS" ${ARGN})
  foreach(entry ${S_SWEETS})
    string(REPLACE ":" ";" fields ${entry})
    list(GET fields 0 sweet)
    list(GET fields 1 scene)
    app_run(${S_NAME}_${sweet} EXPECT 0 CHECK ${S_CHECK}
      ARGS --headless --data-dir data ${S_ARGS} --scene ${scene} --log run.log
           --replay ${APP_REPLAYS}/${S_REPLAY}_${sweet}.replay)
  endforeach()
endfunction()

set(FIXTURE_GAME --headless --content ${APP_FIXTURE} --fixtures --data-dir data)

# A replay taps the button and drags the follower; the dump shows both, and the run's
# recording plays back to the same state.
app_run(fixture_replay EXPECT 0 CHECK ${APP_FIXTURE}/check_fixture_replay.cmake
  ARGS ${FIXTURE_GAME} --replay ${APP_REPLAYS}/fixture.replay --dump 3:end.json --record rec.replay
       --log run.log)
app_run(scene_by_name EXPECT 0 CHECK ${APP_FIXTURE}/check_scene_by_name.cmake
  ARGS ${FIXTURE_GAME} --scene second --seconds 0.5 --dump 0.25:d.json)

# The real game, headless: a screenshot is a PNG.
app_run(screenshot GL EXPECT 0 CHECK ${APP_FIXTURE}/check_screenshot.cmake
  ARGS --headless --seconds 5 --screenshot 4:out.png --data-dir data)

# A capture timed after the end is never taken: the run fails and says which.
app_run(late_dump EXPECT 1 MESSAGE "app: late.json not written: the run ended at 0.5 s, before 2 s"
  ARGS ${FIXTURE_GAME} --seconds 0.5 --dump 2:late.json)

# In a window (SDL's dummy video) a still scene sleeps between frames and still wakes for
# its capture and the time limit.
app_run(window_idles EXPECT 0 CHECK ${APP_FIXTURE}/check_window_idles.cmake
  ARGS --content ${APP_FIXTURE} --fixtures --data-dir data --scene second --seconds 1 --dump 0.5:idle.json)

# A window run with no display to show it on says so at once instead of playing unseen.
app_run(no_display NODISPLAY EXPECT 1 MESSAGE "no display to open a window on; run with --headless"
  ARGS --content ${APP_FIXTURE} --fixtures --data-dir data --seconds 5)

# Replays that cannot go on end with 3, naming the line.
app_run(wait_times_out EXPECT 3 MESSAGE "timeout.replay:3: wait-visible prize timed out after 0.5 s"
  ARGS ${FIXTURE_GAME} --replay ${APP_REPLAYS}/timeout.replay)

# Bad arguments and bad replay files end with 2 before anything runs.
app_run(bad_flag EXPECT 2 MESSAGE "unknown argument \"--fly\"" ARGS --headless --fly)
app_run(bad_seconds EXPECT 2 MESSAGE "--seconds: \"soon\" is not a number" ARGS --headless --seconds soon)
app_run(bad_screenshot EXPECT 2 MESSAGE "--screenshot: expected TIME:FILE" ARGS --headless --screenshot out.png)
app_run(missing_value EXPECT 2 MESSAGE "--replay needs a value" ARGS --headless --replay)
app_run(bad_bench EXPECT 2 MESSAGE "--bench sprites: \"0\" is not a positive count" ARGS --bench sprites 0)
app_run(bad_seconds_nan EXPECT 2 MESSAGE "--seconds: \"nan\" is not a number" ARGS --headless --seconds nan)
app_run(bad_scene EXPECT 2 MESSAGE "--scene: no scene \"nowhere\"" ARGS ${FIXTURE_GAME} --scene nowhere)
app_run(bad_scene_lists_the_scenes EXPECT 2 MESSAGE "  0 fixture, 1 second" ARGS ${FIXTURE_GAME} --scene nowhere)
app_run(help EXPECT 0 MESSAGE "  0 splash, 1 Scene1, 2 selection, 3 jelly," ARGS --help)
app_run(bad_scene_index EXPECT 2 MESSAGE "--scene: no scene \"99999999999999999999\""
  ARGS ${FIXTURE_GAME} --scene 99999999999999999999)
app_run(bad_replay EXPECT 2 MESSAGE "bad.replay:4: \"drag-object\" takes 4 argument(s)"
  ARGS ${FIXTURE_GAME} --replay ${APP_REPLAYS}/bad.replay)

# The real game, driven by a replay from the splash into the jelly's first scene.
app_run(menu_to_jelly GL EXPECT 0 CHECK ${APP_FIXTURE}/check_menu_to_jelly.cmake
  ARGS --headless --data-dir data --replay ${APP_REPLAYS}/menu_to_jelly.replay)
include(${CMAKE_CURRENT_LIST_DIR}/mixing_runs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/eating_runs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mould_freeze_runs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/meal_runs.cmake)

# The whole game through the app: splash, menu, selection, the jelly's five stages, and
# home from the eating scene; the log shows every load in order.
app_run(play_through GL EXPECT 0 CHECK ${APP_FIXTURE}/check_play_through.cmake
  ARGS --headless --seconds 90 --data-dir data --log run.log
       --replay ${APP_REPLAYS}/flow_play_through.replay)

# Screenshots change nothing but the picture: a headless run draws (and opens GL) only
# for them, and its dump is the same with or without.
app_run(shots_change_nothing GL EXPECT 0 CHECK ${APP_FIXTURE}/check_shots_change_nothing.cmake
  ARGS --headless --seconds 50 --data-dir data --replay ${APP_REPLAYS}/flow_play_through.replay
       --dump 30:without.json)

# The play-through read from the compiled form and from the YAML: the same game.
app_run(compiled_same_as_yaml EXPECT 0 CHECK ${APP_FIXTURE}/check_compiled_same.cmake
  ARGS --headless --seconds 50 --data-dir data --log form.log --replay ${APP_REPLAYS}/flow_play_through.replay
       --dump 45:form.json)

# A window that is hidden stops the game's clock: the run goes on for a second of real
# time, but its game time stays where it was hidden.
app_run(hidden_window_rests EXPECT 1 MESSAGE "app: late.json not written: the run ended at 0."
  ARGS --content ${APP_FIXTURE} --fixtures --data-dir data --scene second --hide-after 0.3
       --wall-seconds 1.5 --dump 1.2:late.json)
# Any screen shape: a 4:3 tablet's frame comes out at exactly the size asked for.
app_run(size_tablet GL EXPECT 0 CHECK ${APP_FIXTURE}/check_size.cmake
  ARGS --headless --size 1024x768 --scene Scene1 --seconds 1 --screenshot 0.5:out.png --data-dir data)
app_run(bad_size EXPECT 2 MESSAGE "--size: expected WIDTHxHEIGHT in pixels (16 to 8192 each, 7680x4320 pixels at most), got \"1024by768\""
  ARGS --headless --size 1024by768)
# Sizes and counts that would take gigabytes or never end are refused, saying the bound.
app_run(huge_size EXPECT 2 MESSAGE "7680x4320 pixels at most), got \"16384x16384\"" ARGS --size 16384x16384)
app_run(huge_area EXPECT 2 MESSAGE "7680x4320 pixels at most), got \"8192x8192\"" ARGS --size 8192x8192)
app_run(huge_bench EXPECT 2 MESSAGE "--bench sprites: \"100000000\" is more than 100000 sprites"
  ARGS --bench sprites 100000000)
# No folder for the settings is said at once: never the current folder, never the per-user
# one in place of an empty name. (Empty arguments do not pass through app_run.)
add_test(NAME app_empty_data_dir COMMAND $<TARGET_FILE:sweetlab> --headless --seconds 0.1 --data-dir "")
add_test(NAME app_empty_scene COMMAND $<TARGET_FILE:sweetlab> --headless --seconds 0.1 --scene "")
add_test(NAME app_no_home COMMAND ${CMAKE_COMMAND} -E env --unset=HOME --unset=XDG_DATA_HOME
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $<TARGET_FILE:sweetlab> --headless --seconds 0.1)
set_tests_properties(app_empty_data_dir PROPERTIES PASS_REGULAR_EXPRESSION "--data-dir: give a folder, not \"\"")
set_tests_properties(app_empty_scene PROPERTIES PASS_REGULAR_EXPRESSION "--scene: give a scene's name or number")
set_tests_properties(app_no_home PROPERTIES PASS_REGULAR_EXPRESSION "no folder for the settings"
  WORKING_DIRECTORY ${APP_RUN_DIR})

# What cannot be written fails the run with 1, and says so; a replay that is not a plain
# file is refused with 2 before anything runs (a pipe or /dev/zero would never end).
app_run(record_full_disk EXPECT 1 MESSAGE "app: cannot write /dev/full"
  ARGS ${FIXTURE_GAME} --seconds 0.2 --record /dev/full)
app_run(screenshot_full_disk EXPECT 1 MESSAGE "sdl: screenshot /dev/full: cannot write /dev/full"
  ARGS ${FIXTURE_GAME} --seconds 0.2 --screenshot 0.1:/dev/full)
app_run(dump_full_disk EXPECT 1 MESSAGE "app: cannot write /dev/full (No space left on device)"
  ARGS ${FIXTURE_GAME} --seconds 0.2 --dump 0.1:/dev/full)
app_run(log_full_disk EXPECT 1 MESSAGE "--log: cannot write /dev/full (No space left on device)"
  ARGS ${FIXTURE_GAME} --seconds 0.2 --log /dev/full)
app_run(replay_folder EXPECT 2 MESSAGE "replays:0: is a folder, not a replay file"
  ARGS ${FIXTURE_GAME} --replay ${APP_REPLAYS})
app_run(replay_device EXPECT 2 MESSAGE "/dev/zero:0: is a device or other special file, not a replay file"
  ARGS ${FIXTURE_GAME} --replay /dev/zero)

# --check reads every scene and piece and runs nothing; a run that starts in a broken
# scene fails before its first frame, naming the place.
app_run(check_game EXPECT 0 MESSAGE "scenes read, no fault" ARGS --check)
set(LATE_FAULT ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/late_fault)
app_run(check_late_fault EXPECT 1 MESSAGE "broken.yaml:4:12: expected [x, y] or [x, y, z]"
  ARGS --check --content ${LATE_FAULT})
app_run(start_in_late_fault EXPECT 1 MESSAGE "broken.yaml:4:12: expected [x, y] or [x, y, z]"
  ARGS --headless --content ${LATE_FAULT} --data-dir data --scene broken --seconds 0.2)
# A window reads the other scenes after its first frame, and a fault among them ends it.
app_run(window_finds_late_fault EXPECT 1 MESSAGE "broken.yaml:4:12: expected [x, y] or [x, y, z]"
  ARGS --content ${LATE_FAULT} --data-dir data --wall-seconds 1)

# Sizes without bounds: a picture scaled a million times is not drawn, and said so once.
app_run(huge_scale EXPECT 0
  MESSAGE "content: scene \"huge\": object \"turned\" would be drawn"
  ARGS --headless --content ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/hostile --data-dir data --seconds 0.2
       --screenshot 0.1:out.png)

# A short monkey: five seconds of random input in every scene (the README gives the long run),
# then two minutes of the whole game, which must reach scenes, buttons, a panel, the gate
# and an advert. The floor is below what every seed of 1 to 6 reaches (the least: scenes 4,
# buttons 5, panels 1, gate 7, adverts 1), so a change of content does not tip it over.
add_test(NAME monkey_short COMMAND ${CMAKE_SOURCE_DIR}/tools/monkey.sh -b ${CMAKE_BINARY_DIR} -s 5 -w 120
  -f scenes=3,buttons=4,panels=1,gate=1,adverts=1)
set_tests_properties(monkey_short PROPERTIES TIMEOUT 600)
app_run(monkey_with_replay EXPECT 2 MESSAGE "--monkey and --replay both drive the input"
  ARGS --headless --monkey 1 --replay x.replay)

include(${CMAKE_CURRENT_LIST_DIR}/ads_runs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/autoplay_runs.cmake)

# The SDL side comes from a module only the runs that draw load; without it, they say so.
if(SWEETLAB_BACKEND_MODULE)
  add_library(stale_sdl_module MODULE ${APP_FIXTURE}/stale_module.cpp)
  target_link_options(stale_sdl_module PRIVATE "LINKER:-z,now")
  add_test(NAME app_backend_module COMMAND ${CMAKE_COMMAND} -DAPP=$<TARGET_FILE:sweetlab>
    -DSTALE=$<TARGET_FILE:stale_sdl_module>
    -DWORK=${APP_RUN_DIR}/backend_module -DFIXTURE=${APP_FIXTURE} -P ${APP_FIXTURE}/check_backend_module.cmake)
  set_tests_properties(app_backend_module PROPERTIES TIMEOUT 300
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0")
endif()
