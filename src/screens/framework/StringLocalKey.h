// Keys of the localisation tables used by the messages, and the prefixes a name is appended to.
#pragma once

struct StringLocalKey {
  // Prefixes: followed by a ThemePool name, a tutorial line number, a style's name.
  static constexpr const char* keyTheme = "key_theme_";
  static constexpr const char* keyTutorialChat = "ct_chat_content_";
  static constexpr const char* keyStyleName = "key_style_name_";
  // Messages.
  static constexpr const char* keyMessageReward = "msg_reward";
  static constexpr const char* keyMessageNoIntermet = "msg_no_internet";
  // The caller appends a blank and the contestant's name.
  static constexpr const char* keyMessageNextUp = "msg_next_up";
  static constexpr const char* keyMessageTimetUp = "msg_time_up";
  static constexpr const char* keyMessageCamera = "msg_camera_controller";
  static constexpr const char* keyMessageHairSalon = "msg_hair_salon";
  // The back key's question on the start screen, and its two answers.
  static constexpr const char* keyMessageQuit = "ui_quit_title";
  static constexpr const char* keyAnswerYes = "ui_yes";
  static constexpr const char* keyAnswerNo = "ui_no";
};
