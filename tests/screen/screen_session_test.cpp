// The screen exports where no display can be had, and their argument checks: statuses, the
// calling thread's reason, and out-parameters cleared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "imgseek.h"
#include "imgseek_screen.h"

namespace {

// Sets the session's variables for one test and puts them back after it.
class SessionVariables {
 public:
  // A null value unsets the variable. The environment is shared by the whole process, so this must
  // run while no other thread reads or changes it.
  SessionVariables(const char* display, const char* wayland) {
    Keep("DISPLAY", display, savedDisplay_, hadDisplay_);
    Keep("WAYLAND_DISPLAY", wayland, savedWayland_, hadWayland_);
  }
  ~SessionVariables() {
    Restore("DISPLAY", savedDisplay_, hadDisplay_);
    Restore("WAYLAND_DISPLAY", savedWayland_, hadWayland_);
  }

 private:
  // The old value is copied before the change, because setenv and unsetenv may invalidate the
  // pointer that getenv returned. The flag tells a variable that was unset from one that was set
  // to an empty text.
  static void Keep(const char* name, const char* value, std::string& saved, bool& had) {
    const char* old = std::getenv(name);
    had = old != nullptr;
    if (had) saved = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  static void Restore(const char* name, const std::string& saved, bool had) {
    if (had) setenv(name, saved.c_str(), 1);
    else unsetenv(name);
  }
  std::string savedDisplay_, savedWayland_;
  bool hadDisplay_ = false, hadWayland_ = false;
};

TEST(ScreenSession, WaylandWithoutXIsUnavailableAndSaysWhy) {
  SessionVariables session(nullptr, "wayland-0");
  imgseek_screen* screen = reinterpret_cast<imgseek_screen*>(&session);  // must be overwritten
  EXPECT_EQ(IMGSEEK_SCREEN_UNAVAILABLE, imgseek_screen_open(nullptr, &screen));
  EXPECT_EQ(nullptr, screen);
  const std::string reason = imgseek_screen_last_reason();
  EXPECT_NE(std::string::npos, reason.find("XWayland")) << reason;
  EXPECT_NE(std::string::npos, reason.find("portal")) << reason;
  // Pins the number itself: callers built against an earlier header compare with 9, so renumbering
  // the statuses must fail here.
  EXPECT_EQ(9, IMGSEEK_SCREEN_UNAVAILABLE);
  // The status must have a text of its own, not the one that 99 gets.
  EXPECT_NE(std::string(imgseek_status_text(99)), imgseek_status_text(IMGSEEK_SCREEN_UNAVAILABLE));
}

TEST(ScreenSession, NoDisplayAtAllAndADisplayThatIsNotThere) {
  // With both variables unset, the name passed to the second open is the only display it can try.
  SessionVariables session(nullptr, nullptr);
  imgseek_screen* screen = nullptr;
  EXPECT_EQ(IMGSEEK_SCREEN_UNAVAILABLE, imgseek_screen_open(nullptr, &screen));
  EXPECT_NE(std::string::npos, std::string(imgseek_screen_last_reason()).find("DISPLAY"));
  // A display number that no server has (its socket does not exist).
  EXPECT_EQ(IMGSEEK_SCREEN_UNAVAILABLE, imgseek_screen_open(":54321", &screen));
  EXPECT_EQ(nullptr, screen);
  EXPECT_NE(std::string::npos, std::string(imgseek_screen_last_reason()).find(":54321"));
}

TEST(ScreenSession, NullArgumentsAreInvalidAndClearWhatTheyCan) {
  // There is nowhere to put a screen here, yet the reason must still be set.
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_screen_open(nullptr, nullptr));
  EXPECT_STRNE("", imgseek_screen_last_reason());

  // The junk pointer and the count of 5 start out different from the cleared values, so the checks
  // below show that the failing call wrote both.
  imgseek_monitor* monitors = reinterpret_cast<imgseek_monitor*>(1);
  int32_t count = 5;
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_screen_monitors(nullptr, &monitors, &count));
  EXPECT_EQ(nullptr, monitors);
  EXPECT_EQ(0, count);

  // Filled with a non-null pointer and non-zero sizes for the same purpose; the failed grab must
  // not leave an image that looks usable.
  imgseek_image image{&count, 3, IMGSEEK_GRAY8, 1, 1, 1};
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_screen_grab(nullptr, 0, 0, 0, 0, &image));
  EXPECT_EQ(nullptr, image.data);
  EXPECT_EQ(0, image.width);
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_screen_grab(nullptr, 0, 0, 0, 0, nullptr));
  imgseek_screen_close(nullptr);  // nothing
  // The grab before the close failed and set a reason, so an empty text here means that the close
  // cleared it.
  EXPECT_STREQ("", imgseek_screen_last_reason()) << "a call that succeeds leaves no reason";
}

TEST(ScreenSession, TheReasonBelongsToTheCallingThread) {
  SessionVariables session(nullptr, nullptr);
  imgseek_screen* screen = nullptr;
  ASSERT_EQ(IMGSEEK_SCREEN_UNAVAILABLE, imgseek_screen_open(nullptr, &screen));
  // Starts as a text that no check expects, so an empty result proves that the thread ran and read
  // its own reason.
  std::string other = "unset";
  // Joined at once, so the string is written before it is read below.
  std::thread([&] { other = imgseek_screen_last_reason(); }).join();
  EXPECT_EQ("", other);
  // The failed open's reason must still be there for this thread after another one has asked for
  // its own.
  EXPECT_STRNE("", imgseek_screen_last_reason());
}

}  // namespace
