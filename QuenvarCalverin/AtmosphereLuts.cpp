#include <QuenvarCalverin/AtmosphereEffect.h>

#include <QuenvarCalverin/LivePassSlot.h>
#include <QuenvarCalverin/OffscreenFrame.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvCalverin
{
    namespace
    {
        // What the table program renders: the transmittance, the multiple scattering, or nothing between two
        // generations.
        const qvMaths::Vector SUN_TRANSMITTANCE_MODE(1.0f, 0.0f, 0.0f, 0.0f);
        const qvMaths::Vector MULTI_SCATTERING_MODE(0.0f, 1.0f, 0.0f, 0.0f);
        const qvMaths::Vector NO_MODE(0.0f, 0.0f, 0.0f, 0.0f);

        void setMode(qvGraphics::Shader& shader, const qvMaths::Vector& mode)
        {
            if (qvGraphics::ShaderPassMemorySlot* slot = livePassSlot(&shader, ATMOSPHERE_LUT_BUFFER, 0))
                slot->setFromVector(mode);
        }

        // A loaded texture of that size and format is drawn into as it is; any other is made again.
        bool prepareLutTexture(qvGraphics::Texture& texture, unsigned int width, unsigned int height,
                               qvGraphics::FORMAT format)
        {
            if (!texture.isUnloaded() && texture.getWidth() == width && texture.getHeight() == height &&
                texture.getTextureFormat() == format)
                return true;
            texture.unload();
            texture.setWidth(width);
            texture.setHeight(height);
            texture.setMips(1);
            texture.setGenerateMips(false);
            texture.setTextureFormat(format);
            texture.setGammaCorrected(false);
            texture.setRenderFlag(qvGraphics::RENDER_TARGET);
            return texture.load();
        }

        // One table: the table program in the given mode drawn over the whole texture.
        bool generateLut(qvGraphics::Texture& texture, unsigned int width, unsigned int height, bool halfFloat,
                         qvGraphics::Shader& lutShader, const qvMaths::Vector& mode)
        {
            const qvGraphics::FORMAT format =
                halfFloat ? qvGraphics::R16G16B16A16_FLOAT : qvGraphics::R32G32B32A32_FLOAT;
            if (!prepareLutTexture(texture, width, height, format))
            {
                logMessage("Error while creating an atmosphere LUT texture. Aborting generation.", "AtmosphereEffect");
                return false;
            }
            setMode(lutShader, mode);
            renderFrameInto(texture,
                            prepareFullScreenCompositor(AtmosphereEffect::LUT_GENERATOR, &texture, &lutShader));
            setMode(lutShader, NO_MODE);
            return true;
        }
    }

    bool AtmosphereEffect::refreshLuts()
    {
        // Nothing to render with before a load has made the table program's shader.
        if (_lutShader == nullptr || _lutShader->isUnloaded() || _sunTransmittanceLut == nullptr ||
            _multiScatteringLut == nullptr)
        {
            logMessage(qvMemory::String("The LUTs of the atmosphere effect '") + _name +
                           "' cannot be refreshed before it is loaded. Aborting.",
                       _logSource());
            return false;
        }
        _refillAtmosphereConstants(_lutShader);
        // The multiple scattering reads the transmittance table: not bound while it is the target.
        _lutShader->setTexture(nullptr, 0, 0);
        const bool sun = generateLut(*_sunTransmittanceLut, _currentInfo._sunTransmittanceLutWidth,
                                     _currentInfo._sunTransmittanceLutHeight, _currentInfo._useHalfFloatForLuts,
                                     *_lutShader, SUN_TRANSMITTANCE_MODE);
        _lutShader->setTexture(_sunTransmittanceLut, 0, 0);
        const bool multi = generateLut(*_multiScatteringLut, _currentInfo._multiScatteringLutWidth,
                                       _currentInfo._multiScatteringLutHeight, _currentInfo._useHalfFloatForLuts,
                                       *_lutShader, MULTI_SCATTERING_MODE);
        return sun && multi;
    }
}
