#pragma once

// The named objects the multi-pass effects make for themselves: hidden render targets sized after a source,
// clamped samplers of mip 0, and their erasure by name when the effect goes.

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarMemory/String.h>

#include <initializer_list>

namespace qvGraphics
{
    class Sampler;
    class Texture;
}

namespace qvCalverin
{
    // Created or retrieved through the texture manager, and hidden from its listings.
    qvGraphics::Texture* hiddenTexture(const qvMemory::String& name);

    // One level, a render target of that size and format.
    void describeRenderTarget(qvGraphics::Texture& target, unsigned int width, unsigned int height,
                              qvGraphics::FORMAT format);
    // What a target becomes without a source: one texel of R8G8B8A8_UINT, its gamma flag left as it is.
    void describePlaceholderTarget(qvGraphics::Texture& target);
    // A target read like the source: decoded when the source is and its format has a separate sRGB form.
    bool readsLikeGammaSource(const qvGraphics::Texture& source);

    // The position of addPostProcessPass that puts the pass after the others.
    constexpr unsigned int APPEND_PASS = 0xFFFFFFFF;

    // Hidden, clamped in U and V, mip 0 only, with that filter; loaded, with the load's result.
    bool prepareClampedSampler(qvGraphics::Sampler& sampler, qvGraphics::FILTER filter);

    // Each manager may already be gone at the end of a shut-down, with everything it held.
    void eraseTextures(std::initializer_list<qvMemory::String> names);
    void eraseShaders(std::initializer_list<qvMemory::String> names);
    void eraseSamplers(std::initializer_list<qvMemory::String> names);
    void eraseViewports(std::initializer_list<qvMemory::String> names);

    // Moves each object named old + suffix to new + suffix, so that an effect's own objects follow its
    // name. A name another object holds is refused by its manager with a line of its own.
    using OwnedSuffixes = std::initializer_list<const char*>;
    void renameTextures(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes);
    void renameShaders(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes);
    void renameSamplers(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes);
    void renameViewports(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes);
}
