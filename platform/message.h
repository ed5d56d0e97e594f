// The one way the program tells the reader about an overflow or an inconsistency:
// a modal box with an OK button, no owner window and the system's default caption.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qm {

constexpr int32_t kMessageSize = 100;  // 99 characters and the NUL

void showMessage(Platform& platform, const char* text);
// Formats a message with one number (for example "Paragraph %d does not exist").
void showMessageNumber(Platform& platform, const char* format, int32_t number);

}  // namespace qm
