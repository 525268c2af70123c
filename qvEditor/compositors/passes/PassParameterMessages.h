/*
 * Binds the editable settings of passes to the renderer and to the pass description, purely
 * through type aliases. A row in PassRows joins a pass kind with setters and description fields,
 * and PassParameterMessage turns that row into a message class. A posted message runs on the
 * engine side first, where the row's setters change the pass, and then returns as a reply that
 * writes the same setting into the UI's record. Value rows send back the value they were given,
 * while reference rows read the name back from the pass. Both directions share one row, so a
 * setter and its field are paired in a single place.
 */
#pragma once

#include <qvEditor/compositors/passes/PassParameterMessage.h>

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

namespace qvEditor
{
    // The pass parameter messages, one row each: the pass kind, the value, the manager that resolves a
    // name, the renderer's setter (and getter of a reference) and the description's field. The pass
    // windows bind their callbacks and refresh to the same rows.
    namespace PassRows
    {
        using namespace qvGraphics;

        // Shortens the pairs in the rows below. The order of the Fields in a ValuesRow is the
        // order of the message's values: a single Field makes the value a plain V, several make it
        // a std::array. A RaytracingDimensions value of {640, 480, 1, 2} thus calls setWidth(640),
        // setHeight(480), setDepth(1) and setMaxTraceRecursionDepth(2), and the reply fills the
        // four fields in the same order. Reordering Fields changes what each position means
        // without any compile error, since the types are equal, so the edit boxes listed for that
        // message in PassSettingRows.cpp must be reordered with them.
        template <auto Setter, auto Member>
        using Field = PassField<Setter, Member>;

        using ClearIndex =
            ValuesRow<PASS_CLEAR_TARGETS, uint32_t,
                      Field<&ClearTargetsPass::setColorTargetIndex, &ClearTargetsSettings::colorTargetIndex>>;
        using ClearColorEnabled =
            ValuesRow<PASS_CLEAR_TARGETS, bool,
                      Field<&ClearTargetsPass::setShouldClearColor, &ClearTargetsSettings::shouldClearColor>>;
        using ClearDepthEnabled =
            ValuesRow<PASS_CLEAR_TARGETS, bool,
                      Field<&ClearTargetsPass::setShouldClearDepth, &ClearTargetsSettings::shouldClearDepth>>;

        using ComputeShader = NamedReferenceRow<PASS_COMPUTE, ShaderManager, &ComputePass::setShader,
                                                &ComputePass::getShader, &ComputeSettings::shader>;
        using ComputeThreads =
            ValuesRow<PASS_COMPUTE, uint32_t, Field<&ComputePass::setX, &ComputeSettings::x>,
                      Field<&ComputePass::setY, &ComputeSettings::y>, Field<&ComputePass::setZ, &ComputeSettings::z>>;

        using InstancingMesh = NamedReferenceRow<PASS_INSTANCING, MeshManager, &InstancingPass::setToRender,
                                                 &InstancingPass::getToRender, &InstancingSettings::mesh>;
        using InstancingShader = NamedReferenceRow<PASS_INSTANCING, ShaderManager, &InstancingPass::setShader,
                                                   &InstancingPass::getShader, &InstancingSettings::shader>;
        using InstancingCam = NamedReferenceRow<PASS_INSTANCING, CameraManager, &InstancingPass::setRenderCam,
                                                &InstancingPass::getRenderCam, &InstancingSettings::camera>;
        using InstancingBlend = NamedReferenceRow<PASS_INSTANCING, BlendStateManager, &InstancingPass::setBlendState,
                                                  &InstancingPass::getBlendState, &InstancingSettings::blendState>;
        using InstancingRaster = NamedReferenceRow<PASS_INSTANCING, RasterStateManager, &InstancingPass::setRasterState,
                                                   &InstancingPass::getRasterState, &InstancingSettings::rasterState>;
        using InstancingDepth =
            NamedReferenceRow<PASS_INSTANCING, DepthStencilStateManager, &InstancingPass::setDepthStencilState,
                              &InstancingPass::getDepthStencilState, &InstancingSettings::depthStencilState>;
        using InstancingNumber =
            ValuesRow<PASS_INSTANCING, uint32_t,
                      Field<&InstancingPass::setInstanceNumber, &InstancingSettings::instanceNumber>>;

        // Mono-material passes are render-scene passes: both kinds share the render-scene setters and fields.
        template <PASS_TYPE K>
        struct SceneRows
        {
            using RenderQueue = NamedReferenceRow<K, RenderQueueManager, &RenderScenePass::setRenderQueue,
                                                  &RenderScenePass::getRenderQueue, &RenderSceneSettings::renderQueue>;
            using Transparent =
                ValuesRow<K, bool, Field<&RenderScenePass::setTransparentPass, &RenderSceneSettings::transparent>>;
            using Cam = NamedReferenceRow<K, CameraManager, &RenderScenePass::setRenderCam,
                                          &RenderScenePass::getRenderCam, &RenderSceneSettings::camera>;
            using Blend = NamedReferenceRow<K, BlendStateManager, &RenderScenePass::setBlendState,
                                            &RenderScenePass::getBlendState, &RenderSceneSettings::blendState>;
            using Raster = NamedReferenceRow<K, RasterStateManager, &RenderScenePass::setRasterState,
                                             &RenderScenePass::getRasterState, &RenderSceneSettings::rasterState>;
            using Depth =
                NamedReferenceRow<K, DepthStencilStateManager, &RenderScenePass::setDepthStencilState,
                                  &RenderScenePass::getDepthStencilState, &RenderSceneSettings::depthStencilState>;
        };
        using Mono = SceneRows<PASS_MONO_MATERIAL>;
        using Scene = SceneRows<PASS_RENDER_SCENE>;
        using MonoShader = NamedReferenceRow<PASS_MONO_MATERIAL, ShaderManager, &MonoMaterialPass::setShader,
                                             &MonoMaterialPass::getShader, &MonoMaterialSettings::shader>;

        using PostShader = NamedReferenceRow<PASS_POST_PROCESS, ShaderManager, &PostProcessPass::setShader,
                                             &PostProcessPass::getShader, &PostProcessSettings::shader>;
        using PostCam = NamedReferenceRow<PASS_POST_PROCESS, CameraManager, &PostProcessPass::setCamera,
                                          &PostProcessPass::getCamera, &PostProcessSettings::camera>;
        using PostBlend = NamedReferenceRow<PASS_POST_PROCESS, BlendStateManager, &PostProcessPass::setBlendState,
                                            &PostProcessPass::getBlendState, &PostProcessSettings::blendState>;
        using PostBack = ValuesRow<PASS_POST_PROCESS, bool,
                                   Field<&PostProcessPass::setBackProcess, &PostProcessSettings::backProcess>>;

        using RaytracingQueue = NamedReferenceRow<PASS_RAYTRACING, RenderQueueManager, &RaytracingPass::setRq,
                                                  &RaytracingPass::getRq, &RaytracingSettings::renderQueue>;
        using RaytracingShader = NamedReferenceRow<PASS_RAYTRACING, ShaderManager, &RaytracingPass::setRaygenMissShader,
                                                   &RaytracingPass::getRaygenMissShader,
                                                   &RaytracingSettings::raygenMissShader, RaytracingShaderOnly>;
        using RaytracingDimensions =
            ValuesRow<PASS_RAYTRACING, uint32_t, Field<&RaytracingPass::setWidth, &RaytracingSettings::width>,
                      Field<&RaytracingPass::setHeight, &RaytracingSettings::height>,
                      Field<&RaytracingPass::setDepth, &RaytracingSettings::depth>,
                      Field<&RaytracingPass::setMaxTraceRecursionDepth, &RaytracingSettings::maxTraceRecursionDepth>>;
    }

    // (compositor, node, operations, pass, {red, green, blue, alpha})
    using PassClearColorMessage = PassParameterMessage<ClearColorRow>;
    // (compositor, node, operations, pass, value)
    using PassClearTargetIndexMessage = PassParameterMessage<PassRows::ClearIndex>;
    using PassEnableClearColorMessage = PassParameterMessage<PassRows::ClearColorEnabled>;
    using PassEnableClearDepthMessage = PassParameterMessage<PassRows::ClearDepthEnabled>;
    // (compositor, name, node, operations, pass)
    using PassComputeShaderMessage = PassParameterMessage<PassRows::ComputeShader>;
    // (compositor, node, operations, pass, {x, y, z})
    using PassComputeThreadsMessage = PassParameterMessage<PassRows::ComputeThreads>;
    using PassInstancingMeshMessage = PassParameterMessage<PassRows::InstancingMesh>;
    using PassInstancingShaderMessage = PassParameterMessage<PassRows::InstancingShader>;
    using PassInstancingCamMessage = PassParameterMessage<PassRows::InstancingCam>;
    using PassInstancingBlendMessage = PassParameterMessage<PassRows::InstancingBlend>;
    using PassInstancingRasterMessage = PassParameterMessage<PassRows::InstancingRaster>;
    using PassInstancingDepthMessage = PassParameterMessage<PassRows::InstancingDepth>;
    using PassInstancingNumberMessage = PassParameterMessage<PassRows::InstancingNumber>;
    using PassMonoRqNameMessage = PassParameterMessage<PassRows::Mono::RenderQueue>;
    using PassMonoTransparentMessage = PassParameterMessage<PassRows::Mono::Transparent>;
    using PassMonoCamMessage = PassParameterMessage<PassRows::Mono::Cam>;
    using PassMonoBlendMessage = PassParameterMessage<PassRows::Mono::Blend>;
    using PassMonoRasterMessage = PassParameterMessage<PassRows::Mono::Raster>;
    using PassMonoDepthMessage = PassParameterMessage<PassRows::Mono::Depth>;
    using PassMonoShaderMessage = PassParameterMessage<PassRows::MonoShader>;
    using PassSceneRqNameMessage = PassParameterMessage<PassRows::Scene::RenderQueue>;
    using PassSceneTransparentMessage = PassParameterMessage<PassRows::Scene::Transparent>;
    using PassSceneCamMessage = PassParameterMessage<PassRows::Scene::Cam>;
    using PassSceneBlendMessage = PassParameterMessage<PassRows::Scene::Blend>;
    using PassSceneRasterMessage = PassParameterMessage<PassRows::Scene::Raster>;
    using PassSceneDepthMessage = PassParameterMessage<PassRows::Scene::Depth>;
    using PassPostShaderMessage = PassParameterMessage<PassRows::PostShader>;
    using PassPostCamMessage = PassParameterMessage<PassRows::PostCam>;
    using PassPostBlendMessage = PassParameterMessage<PassRows::PostBlend>;
    using PassPostBackMessage = PassParameterMessage<PassRows::PostBack>;
    using ChangeRaytracingPassRenderQueueMessage = PassParameterMessage<PassRows::RaytracingQueue>;
    using ChangeRaytracingPassShaderMessage = PassParameterMessage<PassRows::RaytracingShader>;
    // (compositor, node, operations, pass, {width, height, depth, maximum trace recursion depth})
    using UpdateRaytracingPassParamsMessage = PassParameterMessage<PassRows::RaytracingDimensions>;
}
