// Compose sequences and dead keys in the answer fields under X. The program starts with
// an input method that has no Compose table (parsing the locale's took half of the start
// under X); the locale's own method, with its table, is opened beside it when an answer
// field first has the keyboard. Its keys are taken from X's events as SDL passes them on
// (SDL_SYSWMEVENT), before SDL turns them into key and text events.
#pragma once

#include <SDL.h>

#include <deque>
#include <string>

struct _XIM;
struct _XIC;

namespace qm::sdl {

class InputMethod {
  public:
    InputMethod() = default;
    ~InputMethod() { close(); }
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // Whether the method opened later is the one the user would have had: not when
    // XMODIFIERS names an input method server of its own (other than the ones SDL talks
    // to over D-Bus, which SDL keeps away from X's input method).
    static bool wanted();
    // Opens the locale's input method on the window's X display (this parses its Compose
    // table) with a context of its own. False when the window is not on X or no method
    // opens.
    bool open(SDL_Window* window);
    void close();
    bool isOpen() const { return context_ != nullptr; }

    // The event filter's part (SDL_SetEventFilter): false drops the event. While `active`
    // (an answer field has the keyboard), a key that the method takes into a sequence is
    // dropped with the key and text events SDL makes of it; a finished sequence comes back
    // as an event of X's own, whose text is queued for composed(). Other events of X's
    // own are dropped. Runs on the thread that pushes the event: it looks at nothing but
    // X's events and the key and text events that follow them on the event thread.
    bool filter(SDL_Event* event, bool active);
    // For an event the filter kept: the UTF-8 text of a finished sequence, else empty.
    std::string composed(const SDL_Event& event);

  private:
    void* display_ = nullptr;  // the window's Display
    unsigned long window_ = 0; // an unmapped child window that the context's keys name
    _XIM* method_ = nullptr;
    _XIC* context_ = nullptr;
    bool swallow_ = false;          // the key being handed on was taken into a sequence
    std::deque<std::string> texts_; // finished sequences, in the order their events come
};

} // namespace qm::sdl
