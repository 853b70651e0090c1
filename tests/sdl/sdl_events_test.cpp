/*
 * Checks how TranslateSdlEvent turns SDL keyboard, window and quit events into the platform's own
 * Event, with its return value saying whether the event is passed on at all. Key and Window build
 * zeroed SDL_Events with only the fields the translator reads. Each table row pairs one input with
 * whether it is seen and, if it is, the expected type, virtual key and system-key flag.
 */
#include <gtest/gtest.h>

#include "platform/sdl/sdl_events.h"

namespace {

// Value-initialised, so every field not set here is zero; repeat defaults to 0, a fresh press.
SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

// type, vk and alt are only compared when seen is true.
struct EventCase {
  const char* what;
  SDL_Event in;
  bool seen;
  plat::EventType type;
  int vk;
  bool alt;
};

TEST(SdlEvents, Translate) {
  using plat::EventType;
  // systemKey follows Alt, held or pressed itself, including Alt's release once no modifier is
  // left, and F10 with no modifier; Control does not set it. An unknown key is still seen, as a
  // key-down with vk 0. Of the window events, only close, exposed, shown and restored are seen;
  // the rest return false.
  const EventCase cases[] = {
      {"press", Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE), true,
       EventType::KeyDown, plat::VK_SPACE, false},
      {"auto-repeat is a press", Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, 1),
       true, EventType::KeyDown, plat::VK_LEFT, false},
      {"release", Key(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE), true,
       EventType::KeyUp, plat::VK_CONTROL, false},
      {"Control held is not a system key",
       Key(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL), true, EventType::KeyDown,
       plat::VK_UP, false},
      {"Alt+F4", Key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), true,
       EventType::KeyDown, plat::VK_F4, true},
      {"right Alt held", Key(SDL_KEYUP, SDLK_y, SDL_SCANCODE_Y, KMOD_RALT), true,
       EventType::KeyUp, plat::VK_Y, true},
      {"Alt's own press", Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), true,
       EventType::KeyDown, 18, true},
      {"Alt's own release, no longer held",
       Key(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE), true, EventType::KeyUp, 18,
       true},
      {"F10 is a system key", Key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE), true,
       EventType::KeyDown, 121, true},
      {"unknown key", Key(SDL_KEYDOWN, SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, KMOD_NONE), true,
       EventType::KeyDown, 0, false},
      {"close button", Window(SDL_WINDOWEVENT_CLOSE), true, EventType::Close, 0, false},
      {"exposed", Window(SDL_WINDOWEVENT_EXPOSED), true, EventType::Paint, 0, false},
      {"shown", Window(SDL_WINDOWEVENT_SHOWN), true, EventType::Paint, 0, false},
      {"restored", Window(SDL_WINDOWEVENT_RESTORED), true, EventType::Paint, 0, false},
      {"focus", Window(SDL_WINDOWEVENT_FOCUS_GAINED), false, EventType::Paint, 0, false},
      {"moved", Window(SDL_WINDOWEVENT_MOVED), false, EventType::Paint, 0, false},
  };
  for (const EventCase& c : cases) {
    plat::Event out;
    // ASSERT ends the whole test at the first row whose seen differs, since the field checks below
    // would compare nothing meaningful.
    ASSERT_EQ(plat::TranslateSdlEvent(c.in, &out), c.seen) << c.what;
    if (!c.seen) continue;
    EXPECT_EQ(out.type, c.type) << c.what;
    EXPECT_EQ(out.vk, c.vk) << c.what;
    EXPECT_EQ(out.systemKey, c.alt) << c.what;
  }
}

TEST(SdlEvents, QuitSignalClosesAndOtherEventsAreIgnored) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  plat::Event out;
  ASSERT_TRUE(plat::TranslateSdlEvent(quit, &out));
  EXPECT_EQ(out.type, plat::EventType::Close);

  // Mouse, text and controller events all return false, so the caller drops them.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_TEXTINPUT,
                      SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMOVED}) {
    SDL_Event e{};
    e.type = type;
    EXPECT_FALSE(plat::TranslateSdlEvent(e, &out)) << "type " << type;
  }
}

}  // namespace
