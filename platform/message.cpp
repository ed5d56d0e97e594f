/*
 * Formats a plain text or one number into a fixed buffer and shows it through Platform::messageBox
 * with the default caption; snprintf cuts anything beyond 99 characters.
 */
#include "platform/message.h"

#include <cstdio>
#include <cstring>

namespace qm {

void showMessage(Platform& platform, const char* text) {
    char message[kMessageSize];
    std::snprintf(message, sizeof message, "%s", text);
    platform.messageBox(message, nullptr);
}

void showMessageNumber(Platform& platform, const char* format, int32_t number) {
    char message[kMessageSize];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format must take exactly one int, since the compiler's check of it is switched off here.
    std::snprintf(message, sizeof message, format, number);
#pragma GCC diagnostic pop
    platform.messageBox(message, nullptr);
}

}  // namespace qm
