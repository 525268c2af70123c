/*
 * Shuts down the effect, material and program tracker singletons in one fixed sequence, for tests
 * that started the engine library. Call it while the renderer's own singletons still exist, and
 * kill those afterwards.
 */
#pragma once

// The engine library's singletons, destroyed before the renderer's: its effects, materials and program
// trackers hold the renderer's programs and shaders.

#include <QuenvarCalverin/AtmosphereEffect.h>
#include <QuenvarCalverin/BlurComplexEffect.h>
#include <QuenvarCalverin/ComplexEffectManager.h>
#include <QuenvarCalverin/DofComplexEffect.h>
#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/FilmGrainEffect.h>
#include <QuenvarCalverin/FxaaEffect.h>
#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsProgramTracker.h>
#include <QuenvarCalverin/SsaoEffect.h>
#include <QuenvarCalverin/TextureCopyEffect.h>
#include <QuenvarCalverin/ToneMappingEffect.h>

namespace qvTestSupport
{
    inline void killCalverinSingletons()
    {
        // The complex effects' manager goes before the blur and depth of field trackers.
        qvCalverin::ComplexEffectManager::kill();
        qvCalverin::BlurProgramsTracker::kill();
        qvCalverin::DofProgramsTracker::kill();
        // Likewise, the effect manager goes before the trackers that follow it.
        qvCalverin::EffectManager::kill();
        qvCalverin::AtmosphereProgramTracker::kill();
        qvCalverin::AtmosphereLutProgramTracker::kill();
        qvCalverin::FilmGrainProgramTracker::kill();
        qvCalverin::FxaaProgramTracker::kill();
        qvCalverin::ImageEnvironmentProgramTracker::kill();
        qvCalverin::SsaoProgramTracker::kill();
        qvCalverin::TextureCopyProgramTracker::kill();
        qvCalverin::ToneMappingProgramTracker::kill();
        // Materials are released ahead of the PBS tracker, which is the last to go.
        qvCalverin::MaterialManager::kill();
        qvCalverin::PbsProgramTracker::kill();
    }
}
