/*
 * Translates blend settings between the engine's enumerants and GL's and packs them into one
 * integer key. Setters convert on the way in and store GL values, and the getters convert back
 * through the same two tables. load reads the settings through those getters to build the key, so
 * it has to run after the setters. There is one set of values for all targets: a setter given
 * another target logs a message and still changes the shared value.
 */
#include <QuenvarGraphics/gles/GlesBlendState.h>

#include <QuenvarGraphics/LogManager.h>

namespace qvGraphics::gles
{
    namespace
    {
        struct FactorPair
        {
            BLEND blend;
            GLenum gl;
        };

        // Searched in both directions, so each engine value and each GL value must appear once;
        // with a duplicate, the first entry would win. A new factor needs just a new row here,
        // provided it still fits the key's five bits.
        constexpr FactorPair FACTORS[] = {
            {BLEND_ZERO, GL_ZERO},
            {BLEND_ONE, GL_ONE},
            {BLEND_SRC_COLOR, GL_SRC_COLOR},
            {BLEND_INV_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
            {BLEND_SRC_ALPHA, GL_SRC_ALPHA},
            {BLEND_INV_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
            {BLEND_DEST_ALPHA, GL_DST_ALPHA},
            {BLEND_INV_DEST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
            {BLEND_DEST_COLOR, GL_DST_COLOR},
            {BLEND_INV_DEST_COLOR, GL_ONE_MINUS_DST_COLOR},
            {BLEND_SRC_ALPHA_SAT, GL_SRC_ALPHA_SATURATE},
            {BLEND_BLEND_FACTOR, GL_CONSTANT_COLOR},
            {BLEND_INV_BLEND_FACTOR, GL_ONE_MINUS_CONSTANT_COLOR},
            {BLEND_SRC1_COLOR, GL_SRC1_COLOR},
            {BLEND_INV_SRC1_COLOR, GL_ONE_MINUS_SRC1_COLOR},
            {BLEND_SRC1_ALPHA, GL_SRC1_ALPHA},
            {BLEND_INV_SRC1_ALPHA, GL_ONE_MINUS_SRC1_ALPHA},
        };

        struct EquationPair
        {
            BLEND_OP op;
            GLenum gl;
        };

        constexpr EquationPair EQUATIONS[] = {
            {BLEND_OP_ADD, GL_FUNC_ADD},
            {BLEND_OP_SUBTRACT, GL_FUNC_SUBTRACT},
            {BLEND_OP_REV_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT},
            {BLEND_OP_MIN, GL_MIN},
            {BLEND_OP_MAX, GL_MAX},
        };
    }

    GlesBlendState::GlesBlendState() = default;

    GlesBlendState::~GlesBlendState() = default;

    GLenum GlesBlendState::_toGlBlendFactor(BLEND value)
    {
        for (const FactorPair& pair : FACTORS)
            if (pair.blend == value)
                return pair.gl;
        // A value missing from the table goes through as its own number, without a message.
        return value;
    }

    BLEND GlesBlendState::_fromGlBlendFactor(GLenum factor)
    {
        for (const FactorPair& pair : FACTORS)
            if (pair.gl == factor)
                return pair.blend;
        // A GL value missing from the table reads back as BLEND_ONE, so the getters and the key
        // see that factor.
        return BLEND_ONE;
    }

    GLenum GlesBlendState::_toGlBlendEquation(BLEND_OP value)
    {
        for (const EquationPair& pair : EQUATIONS)
            if (pair.op == value)
                return pair.gl;
        return value;
    }

    BLEND_OP GlesBlendState::_fromGlBlendEquation(GLenum equation)
    {
        for (const EquationPair& pair : EQUATIONS)
            if (pair.gl == equation)
                return pair.op;
        // Addition is the fallback for an unknown equation, matching the default setting.
        return BLEND_OP_ADD;
    }

    bool GlesBlendState::load()
    {
        // Fields from the most significant bits down; each wide enough for all its values (factors up to 19,
        // operations up to 5), so keys are equal exactly when the settings are.
        unsigned int key = getSrcBlend(0);
        // The getters return the small engine values. The stored GL numbers, such as 0x8001 for
        // GL_CONSTANT_COLOR, would not fit in five bits.
        key = (key << 5) | getDestBlend(0);
        key = (key << 5) | getSrcBlendAlpha(0);
        key = (key << 5) | getDestBlendAlpha(0);
        key = (key << 3) | getBlendOp(0);
        key = (key << 3) | getBlendOpAlpha(0);
        key = (key << 4) | (_writeMask & 15u);
        // By now 30 bits are in use: four factors of 5, two operations of 3 and a mask of 4. The
        // two flags fill the 32 bits, so widening a field would push the source factor out at the
        // top.
        key = (key << 1) | (_alphaToCoverage ? 1u : 0u);
        key = (key << 1) | (_blendEnabled ? 1u : 0u);
        // The key is a snapshot: setters leave it alone, so a later change shows up in it after
        // the next load.
        _stateKey = key;
        _loadState = LOADED;
        return true;
    }

    void GlesBlendState::unload()
    {
        // The settings themselves stay, so a new load rebuilds the same key.
        _stateKey = 0;
        _loadState = UNLOADED;
    }

    void GlesBlendState::_warnOnTarget(unsigned int target) const
    {
        // Target 0 stands for the shared settings and passes silently.
        if (target == 0)
            return;
        LogManager::getInstanceRef().log(
            qvMemory::String("BlendState '") + getResourceName() +
                "' is trying to set different blending options for multiple targets."
                "However, GlesRenderer does not support separate target blending options. Forcing it on all targets.",
            "GlesBlendState");
    }

    void GlesBlendState::setIndependentBlend(bool value)
    {
        // Nothing is stored, and getIndependentBlend keeps returning false. The 1 serves to get
        // past the target 0 check so that the message is logged.
        if (value)
            _warnOnTarget(1);
    }

    void GlesBlendState::setBlendEnabled(bool value, unsigned int target)
    {
        _warnOnTarget(target);
        _blendEnabled = value;
    }

    void GlesBlendState::setSrcBlend(BLEND value, unsigned int target)
    {
        _warnOnTarget(target);
        _srcColor = _toGlBlendFactor(value);
    }

    void GlesBlendState::setDestBlend(BLEND value, unsigned int target)
    {
        _warnOnTarget(target);
        _destColor = _toGlBlendFactor(value);
    }

    void GlesBlendState::setBlendOp(BLEND_OP value, unsigned int target)
    {
        _warnOnTarget(target);
        _colorEquation = _toGlBlendEquation(value);
    }

    void GlesBlendState::setSrcBlendAlpha(BLEND value, unsigned int target)
    {
        _warnOnTarget(target);
        _srcAlpha = _toGlBlendFactor(value);
    }

    void GlesBlendState::setDestBlendAlpha(BLEND value, unsigned int target)
    {
        _warnOnTarget(target);
        _destAlpha = _toGlBlendFactor(value);
    }

    void GlesBlendState::setBlendOpAlpha(BLEND_OP value, unsigned int target)
    {
        _warnOnTarget(target);
        _alphaEquation = _toGlBlendEquation(value);
    }

    void GlesBlendState::setWriteMask(COLOR_WRITE_ENABLE value, unsigned int target)
    {
        _warnOnTarget(target);
        _writeMask = value;
    }

    void GlesBlendState::setToDefaults()
    {
        // Source times one plus destination times zero: the source replaces what is there, even
        // with blending switched on. The key and the load state are not touched.
        _srcColor = GL_ONE;
        _destColor = GL_ZERO;
        _colorEquation = GL_FUNC_ADD;
        _srcAlpha = GL_ONE;
        _destAlpha = GL_ZERO;
        _alphaEquation = GL_FUNC_ADD;
        _writeMask = COLOR_WRITE_ENABLE_ALL;
        _alphaToCoverage = false;
        _blendEnabled = false;
    }
}
