#include "app/Application.h"

#include "app/Texts.h"
#include "platform/core/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Desktop.h"

TApplication Application;

std::string ErrorBoxText(const std::string& message) {
    // Compared as unsigned bytes: a message ending in a letter beyond ASCII ends in a
    // byte above '.' too, and gets its full stop like any other word.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::Initialize() {
    SetControlErrorHandler([this](const std::exception& e) { HandleException(e); });
}

void TApplication::HandleException(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e) != nullptr) return;
    Desktop().ShowError(Title, ErrorBoxText(TrMessage(e.what())));
}
