/*
 * Lets code handle a program's stages in a loop by pairing each stage with the
 * ProgramSourcesHolder members that read and write it. A caller takes a row and calls through its
 * member pointers on a holder of its own, as in (sources.*row.text)(). The position in the table
 * matters as much as the row's content: the default texts of the program types are arrays indexed
 * the same way, so moving or inserting a row means changing them too.
 */
#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // The seven stages of a program in the order of SHADER_TYPE, which is also the order of the panel's
    // tabs: everything done per stage walks this table.
    struct ShaderProgramStageRow
    {
        using Holder = qvGraphics::ProgramSourcesHolder;

        qvGraphics::SHADER_TYPE stage;
        // The panel's template spells out the same labels in the same order; a change here has to
        // be repeated there.
        const char* tabLabel;
        // An empty text stands for an absent stage: the export deletes its file instead of writing
        // one.
        qvMemory::StringView (Holder::*text)() const;
        void (Holder::*setText)(const qvMemory::StringView&);
        // Returns a reference into the holder, so the holder has to outlive its use.
        const Holder::MacroList& (Holder::*defines)() const;
        void (Holder::*addDefine)(const qvMemory::StringView&, const qvMemory::StringView&);
        // In the program's source folder; the raytracing file takes the name the renderer reads back.
        const char* exportedFile;
    };

    // Also sizes the default text arrays. One row too many does not compile, but one too few would
    // leave a last row of null pointers.
    inline constexpr unsigned int SHADER_PROGRAM_STAGE_COUNT = 7;

    // Inline, so all sources including this header share one table.
    inline constexpr ShaderProgramStageRow SHADER_PROGRAM_STAGES[SHADER_PROGRAM_STAGE_COUNT] = {
        {qvGraphics::VERTEX_SHADER, "Vertex", &ShaderProgramStageRow::Holder::getVertexMemory, &ShaderProgramStageRow::Holder::setVertexMemory,
         &ShaderProgramStageRow::Holder::getDefineMacrosVertex, &ShaderProgramStageRow::Holder::addDefineMacroVertex, "vertexShader.hlsl"},
        {qvGraphics::HULL_SHADER, "Hull", &ShaderProgramStageRow::Holder::getHullMemory, &ShaderProgramStageRow::Holder::setHullMemory, &ShaderProgramStageRow::Holder::getDefineMacrosHull,
         &ShaderProgramStageRow::Holder::addDefineMacroHull, "hullShader.hlsl"},
        {qvGraphics::DOMAIN_SHADER, "Domain", &ShaderProgramStageRow::Holder::getDomainMemory, &ShaderProgramStageRow::Holder::setDomainMemory,
         &ShaderProgramStageRow::Holder::getDefineMacrosDomain, &ShaderProgramStageRow::Holder::addDefineMacroDomain, "domainShader.hlsl"},
        {qvGraphics::GEOMETRY_SHADER, "Geometry", &ShaderProgramStageRow::Holder::getGeometryMemory, &ShaderProgramStageRow::Holder::setGeometryMemory,
         &ShaderProgramStageRow::Holder::getDefineMacrosGeometry, &ShaderProgramStageRow::Holder::addDefineMacroGeometry, "geometryShader.hlsl"},
        {qvGraphics::PIXEL_SHADER, "Pixel", &ShaderProgramStageRow::Holder::getPixelMemory, &ShaderProgramStageRow::Holder::setPixelMemory,
         &ShaderProgramStageRow::Holder::getDefineMacrosPixel, &ShaderProgramStageRow::Holder::addDefineMacroPixel, "pixelShader.hlsl"},
        {qvGraphics::COMPUTE_SHADER, "Compute", &ShaderProgramStageRow::Holder::getComputeMemory, &ShaderProgramStageRow::Holder::setComputeMemory,
         &ShaderProgramStageRow::Holder::getDefineMacrosCompute, &ShaderProgramStageRow::Holder::addDefineMacroCompute, "computeShader.hlsl"},
        {qvGraphics::RAYTRACING_SHADER, "Raytracing", &ShaderProgramStageRow::Holder::getRaytracingMemory, &ShaderProgramStageRow::Holder::setRaytracingMemory,
         &ShaderProgramStageRow::Holder::getDefineMacrosRaytracing, &ShaderProgramStageRow::Holder::addDefineMacroRaytracing, "raytracingShader.hlsl"},
    };
}
