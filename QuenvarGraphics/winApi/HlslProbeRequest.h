#pragma once

// One HLSL compilation as the compile probe program takes it from its request file: the text, its source name,
// entry point and target, the flags and the defines, each string as a 32-bit length and its bytes, the flags
// and the define count as 32-bit values. Shared by the writer (the renderer) and the reader (the probe), which
// links nothing of the renderer.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qvGraphics
{
    struct HlslProbeRequest
    {
        std::string text;
        std::string sourceName;
        std::string entryPoint;
        std::string target;
        uint32_t flags = 0;
        std::vector<std::pair<std::string, std::string>> defines;

        // The probe's exit codes: the text compiled, or the compiler answered with an error. Any other code
        // (Wine's compiler ends its process with 3 on an assertion) means the compiler did not come back.
        static constexpr unsigned long COMPILED = 0;
        static constexpr unsigned long REFUSED = 1;
        static constexpr unsigned long UNREADABLE = 2;

        std::string serialize() const
        {
            std::string bytes;
            const auto value = [&bytes](uint32_t number) { bytes.append(reinterpret_cast<const char*>(&number), 4); };
            const auto text = [&](const std::string& piece) {
                value(uint32_t(piece.size()));
                bytes += piece;
            };
            text(this->text);
            text(sourceName);
            text(entryPoint);
            text(target);
            value(flags);
            value(uint32_t(defines.size()));
            for (const auto& define : defines)
            {
                text(define.first);
                text(define.second);
            }
            return bytes;
        }

        // False when the bytes end early or carry more than they hold.
        bool parse(const std::string& bytes)
        {
            size_t at = 0;
            const auto value = [&](uint32_t& number) {
                if (bytes.size() - at < 4)
                    return false;
                std::memcpy(&number, bytes.data() + at, 4);
                at += 4;
                return true;
            };
            const auto text = [&](std::string& piece) {
                uint32_t size = 0;
                if (!value(size) || bytes.size() - at < size)
                    return false;
                piece.assign(bytes, at, size);
                at += size;
                return true;
            };
            uint32_t count = 0;
            if (!text(this->text) || !text(sourceName) || !text(entryPoint) || !text(target) || !value(flags) ||
                !value(count))
                return false;
            defines.clear();
            for (uint32_t i = 0; i < count; ++i)
            {
                std::pair<std::string, std::string> define;
                if (!text(define.first) || !text(define.second))
                    return false;
                defines.push_back(std::move(define));
            }
            return at == bytes.size();
        }
    };
}
