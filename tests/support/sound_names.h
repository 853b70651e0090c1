// The game's sound files by the names tests use for them, spelled as the game spells them.
#pragma once

namespace testing_support::sounds {

// The introduction, the menu and the farewell.
constexpr char kIntro[] = "game\\game_intro.vgz";
constexpr char kMenuPrompt[] = "menu\\arrows.vgz";
constexpr char kMenuLoop[] = "menu\\bgrn.vgz";
constexpr char kMenuStartGame[] = "menu\\start_game.vgz";
constexpr char kMenuTopTen[] = "menu\\view_top_10.vgz";
constexpr char kMenuSendScore[] = "menu\\send_score.vgz";
constexpr char kFarewell[] = "game\\exit_game.vgz";
constexpr char kAbout[] = "game\\about.vgz";

// The end of a level and the score screens.
constexpr char kGameOver[] = "game\\say_game_over.vgz";
constexpr char kFinalOpening[] = "score\\say_final_score.vgz";
constexpr char kBestOpening[] = "score\\score_arrows.vgz";
constexpr char kPoints[] = "score\\say_points.vgz";
constexpr char kReturnToMenu[] = "game\\return_to_menu.vgz";
constexpr char kMadeIt[] = "game\\made_it.vgz";
constexpr char kNotEnough[] = "game\\not_enough.vgz";

// Score submission.
constexpr char kSendPrompt[] = "game\\check_connected.vgz";
constexpr char kSending[] = "game\\sending_score.vgz";
constexpr char kConfigureFirst[] = "game\\say_config_first.vgz";

}  // namespace testing_support::sounds
