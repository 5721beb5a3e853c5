// Loads GIF bytes (made with tests/support/GifBytes.h) into a picture and records what
// the picture model reports: its warnings (and the leniencies they came from), its
// error and where the stream stopped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gif/GIFImage.h"
#include "tests/support/GifBytes.h"

namespace giftest {

// A picture with a warning recorder.
struct Loaded {
    struct Warning {
        std::string Sender;
        std::string Message;
        int Severity;
    };
    // Declared before the picture: freeing the picture may still report warnings.
    std::vector<Warning> Warnings;
    std::vector<TLeniency> Leniencies;  // those the warnings came from, in order
    std::string Error;                  // the GIFException's message, empty when the load succeeded
    std::int64_t PositionAfter = -1;
    std::unique_ptr<TGIFImage> Picture = std::make_unique<TGIFImage>();

    Loaded() {
        Picture->WarningHandler = [this](TPersistent* sender, std::uint8_t severity, const std::string& message) {
            Warnings.push_back({sender->ClassName(), message, severity});
        };
        Picture->LeniencyHandler = [this](TPersistent*, TLeniency leniency) { Leniencies.push_back(leniency); };
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& w : Warnings) out.push_back(w.Message);
        return out;
    }
};

inline std::unique_ptr<Loaded> Load(const Bytes& bytes) {
    auto result = std::make_unique<Loaded>();
    TMemoryStream stream(bytes);
    try {
        result->Picture->LoadFromStream(stream);
    } catch (const GIFException& e) {
        result->Error = e.what();
    }
    result->PositionAfter = stream.Position();
    return result;
}

inline Bytes IndicesOf(const TGIFSubImage& frame) {
    if (!frame.Indices()) return {};
    return Bytes(frame.Indices(), frame.Indices() + frame.IndexCount());
}

}  // namespace giftest
