/*
 * Creates, describes, renames and erases the named graphics objects that a multi-pass effect owns.
 * The effect composes each name from its own name and a suffix, and the functions here reach the
 * object through the manager of its kind. Two templates carry the shared logic for erasing and
 * renaming, and the public functions only choose the manager.
 */
#include <QuenvarCalverin/ComplexEffectParts.h>

#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

namespace qvCalverin
{
    namespace
    {
        // The manager is looked up with getInstanceIfExisting(), so an effect destroyed late in a
        // shut-down finds none and skips the erasure.
        template <class Manager>
        void eraseFrom(std::initializer_list<qvMemory::String> names)
        {
            if (Manager* manager = Manager::getInstanceIfExisting())
                for (const qvMemory::String& name : names)
                    manager->erase(name);
        }
    }

    namespace
    {
        // With bases "A" and "B", the suffix "_OUT" moves "A_OUT" to "B_OUT". A suffix with
        // nothing under the old name is passed over, because an effect that has not been loaded
        // yet may not have made all its objects.
        template <class Manager>
        void renameIn(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes)
        {
            if (Manager* manager = Manager::getInstanceIfExisting())
                for (const char* suffix : suffixes)
                    if (manager->get(oldBase + suffix) != nullptr)
                        manager->rename(oldBase + suffix, newBase + suffix);
        }
    }

    void renameTextures(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes)
    {
        renameIn<qvGraphics::TextureManager>(oldBase, newBase, suffixes);
    }
    void renameShaders(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes)
    {
        renameIn<qvGraphics::ShaderManager>(oldBase, newBase, suffixes);
    }
    void renameSamplers(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes)
    {
        renameIn<qvGraphics::SamplerManager>(oldBase, newBase, suffixes);
    }
    void renameViewports(const qvMemory::String& oldBase, const qvMemory::String& newBase, OwnedSuffixes suffixes)
    {
        renameIn<qvGraphics::ViewportManager>(oldBase, newBase, suffixes);
    }

    qvGraphics::Texture* hiddenTexture(const qvMemory::String& name)
    {
        qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
        texture->setHidden(true);
        return texture;
    }

    void describeRenderTarget(qvGraphics::Texture& target, unsigned int width, unsigned int height,
                              qvGraphics::FORMAT format)
    {
        target.setMips(1);
        target.setRenderFlag(qvGraphics::RENDER_TARGET);
        target.setWidth(width);
        target.setHeight(height);
        target.setTextureFormat(format);
    }

    void describePlaceholderTarget(qvGraphics::Texture& target)
    {
        // One texel is enough for an effect without a source to load its targets and bind them
        // like real ones.
        describeRenderTarget(target, 1, 1, qvGraphics::R8G8B8A8_UINT);
    }

    bool readsLikeGammaSource(const qvGraphics::Texture& source)
    {
        const qvGraphics::FORMAT format = source.getTextureFormat();
        // A format that is its own sRGB equivalent gives false even for a gamma-corrected source,
        // as there is no other form to switch to.
        return source.isGammaCorrected() && format != qvGraphics::TextureUtils::getFormatSrgbEquivalent(format);
    }

    bool prepareClampedSampler(qvGraphics::Sampler& sampler, qvGraphics::FILTER filter)
    {
        sampler.setHidden(true);
        // Lowest and highest level are both 0, matching the single mip that describeRenderTarget()
        // gives.
        sampler.setLod(0.0f, 0.0f);
        // Clamping keeps filtering near an edge from picking up texels of the opposite edge.
        sampler.setAddressModeU(qvGraphics::TEXTURE_ADDRESS_CLAMP);
        sampler.setAddressModeV(qvGraphics::TEXTURE_ADDRESS_CLAMP);
        sampler.setFilter(filter);
        return sampler.load();
    }

    void eraseTextures(std::initializer_list<qvMemory::String> names) { eraseFrom<qvGraphics::TextureManager>(names); }
    void eraseShaders(std::initializer_list<qvMemory::String> names) { eraseFrom<qvGraphics::ShaderManager>(names); }
    void eraseSamplers(std::initializer_list<qvMemory::String> names) { eraseFrom<qvGraphics::SamplerManager>(names); }
    void eraseViewports(std::initializer_list<qvMemory::String> names)
    {
        eraseFrom<qvGraphics::ViewportManager>(names);
    }
}
