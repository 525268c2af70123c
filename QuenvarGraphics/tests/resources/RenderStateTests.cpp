/*
 * Checks that blend, depth-stencil and raster states keep their settings when written to JSON and
 * read back. Each round trip gets a state by name from its singleton manager, sets some values,
 * exports them, imports the text into a second state called "copy" and compares the getters. An
 * import starts over from the defaults, so later imports into the same copy show what happens to
 * omitted, mistyped or unknown values. The last test looks at the managers themselves, reading the
 * order of unloads and deletions from the null graphics journal.
 */
#include "DeclarationTestSupport.h"

#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

using namespace qvGraphics;
using namespace qvGraphicsTests;

namespace
{
    using RenderStates = qvTestSupport::NullGraphicsTest;

    // The member has to exist, because the result of getMemberValue is dereferenced without a
    // check.
    std::string text(qvExport::Node* node, const char* path) { return qvTestSupport::textOf(node->getMemberValue(path)->getValueAsString()); }

    TEST_F(RenderStates, ANewBlendStateExportsEightDefaultTargets)
    {
        BlendState* state = BlendStateManager::getInstanceRef().createOrRetrieve("blend");
        EXPECT_EQ(state->getResourceTypeName(), BLEND_STATE);
        // The keys are compared as one string, so their order counts as well as their presence:
        // adding, renaming or moving an exported member breaks this line.
        EXPECT_EQ(keysOf(*state), "name alphaToCoverage independentBlend target0 target1 target2 target3 target4 target5 target6 target7");
        qvExport::Node node;
        state->exportClassToTree(&node);
        EXPECT_FALSE(node.getMemberValue("alphaToCoverage")->getValueAsBool());
        for (int target = 0; target < 8; ++target)
        {
            const std::string key = "target" + std::to_string(target);
            qvExport::Node* entry = node.getMemberValue(key.c_str());
            // This has to be an ASSERT, since the entry is dereferenced by the checks that follow.
            // With EXPECT a missing target would crash the run instead of failing the test.
            ASSERT_NE(entry, nullptr);
            EXPECT_FALSE(entry->getMemberValue("blend")->getValueAsBool());
            EXPECT_EQ(text(entry, "srcBlend"), "BLEND_ONE");
            EXPECT_EQ(text(entry, "srcBlendAlpha"), "BLEND_ONE");
            EXPECT_EQ(text(entry, "destBlend"), "BLEND_ZERO");
            EXPECT_EQ(text(entry, "destBlendAlpha"), "BLEND_ZERO");
            EXPECT_EQ(text(entry, "blendOp"), "BLEND_OP_ADD");
            EXPECT_EQ(text(entry, "blendOpAlpha"), "BLEND_OP_ADD");
            EXPECT_EQ(text(entry, "writeMask"), "COLOR_WRITE_ENABLE_ALL");
        }
    }

    TEST_F(RenderStates, BlendStatesRoundTripAndFallBackOnUnknownNames)
    {
        BlendState* state = BlendStateManager::getInstanceRef().createOrRetrieve("blend");
        state->setAlphaToCoverage(true);
        state->setIndependentBlend(true);
        state->setBlendEnabled(true, 2);
        state->setSrcBlend(BLEND_SRC_ALPHA, 2);
        state->setDestBlend(BLEND_INV_SRC_ALPHA, 2);
        state->setBlendOpAlpha(BLEND_OP_MAX, 2);
        state->setWriteMask(static_cast<COLOR_WRITE_ENABLE>(COLOR_WRITE_ENABLE_RED | COLOR_WRITE_ENABLE_GREEN), 1);
        // Index 9 lies past the eight targets 0 to 7. The write is expected to land on the last
        // one, which is why target 7 reads BLEND_SRC_ALPHA here and again in the copy.
        state->setSrcBlend(BLEND_SRC_ALPHA, 9);
        EXPECT_EQ(state->getSrcBlend(7), BLEND_SRC_ALPHA);

        BlendState* copy = BlendStateManager::getInstanceRef().createOrRetrieve("copy");
        // Only the JSON text links the two states, so a setting reaches the copy just if it is
        // both exported and read back.
        importJson(*copy, jsonOf(*state));
        EXPECT_TRUE(copy->getAlphaToCoverage());
        EXPECT_TRUE(copy->getIndependentBlend());
        EXPECT_TRUE(copy->getBlendEnabled(2));
        EXPECT_EQ(copy->getSrcBlend(2), BLEND_SRC_ALPHA);
        EXPECT_EQ(copy->getDestBlend(2), BLEND_INV_SRC_ALPHA);
        EXPECT_EQ(copy->getBlendOpAlpha(2), BLEND_OP_MAX);
        EXPECT_EQ(copy->getSrcBlend(7), BLEND_SRC_ALPHA);
        // Red and green together have no name: written "unknown", read back as all channels.
        EXPECT_EQ(copy->getWriteMask(1), COLOR_WRITE_ENABLE_ALL);

        // Target 2 is absent from this text and returns to its defaults, BLEND_ONE and disabled.
        // In target 3 the unknown name BLEND_NOTHING gives BLEND_ZERO, not the default BLEND_ONE,
        // so an unknown name is not the same as a missing one. "ADD" without its prefix ends at
        // BLEND_OP_ADD, and the number 1 is not taken as a boolean, so blending stays off.
        importJson(*copy, R"({"alphaToCoverage": true, "target3": {"srcBlend": "BLEND_NOTHING", "blendOp": "ADD", "blend": 1}})");
        EXPECT_TRUE(copy->getAlphaToCoverage());
        EXPECT_FALSE(copy->getIndependentBlend());
        EXPECT_FALSE(copy->getBlendEnabled(2));
        EXPECT_EQ(copy->getSrcBlend(2), BLEND_ONE);
        EXPECT_EQ(copy->getSrcBlend(3), BLEND_ZERO);
        EXPECT_EQ(copy->getBlendOp(3), BLEND_OP_ADD);
        EXPECT_FALSE(copy->getBlendEnabled(3));
    }

    TEST_F(RenderStates, DepthStencilStatesRoundTripWithTheirMasksAndFaces)
    {
        DepthStencilState* state = DepthStencilStateManager::getInstanceRef().createOrRetrieve("depth");
        EXPECT_EQ(state->getResourceTypeName(), DEPTH_STENCIL_STATE);
        EXPECT_EQ(keysOf(*state), "name stencil stencilReadMask stencilWriteMask frontFace backFace depth depthFunc depthWriteMask");
        state->setStencilEnabled(true);
        // The write mask is left alone on purpose of comparison: the copy must show 0x0f for
        // reading and 0xff for writing, so mixing up the two masks would be noticed.
        state->setStencilReadMask(0x0f);
        state->setBackFaceFunc(COMPARISON_NOT_EQUAL);
        state->setFrontFacePassOp(STENCIL_OP_REPLACE);
        state->setDepthWriteMask(DEPTH_WRITE_MASK_ZERO);
        state->setDepthFunc(COMPARISON_GREATER);

        DepthStencilState* copy = DepthStencilStateManager::getInstanceRef().createOrRetrieve("copy");
        importJson(*copy, jsonOf(*state));
        EXPECT_TRUE(copy->getStencilEnabled());
        EXPECT_EQ(copy->getStencilReadMask(), 0x0f);
        EXPECT_EQ(copy->getStencilWriteMask(), 0xff);
        EXPECT_EQ(copy->getBackFaceFunc(), COMPARISON_NOT_EQUAL);
        // Neither depth-fail operation was set above. The defaults differ by face, DECR for the
        // back and INCR for the front, so exchanging the faces on export or import would fail
        // here.
        EXPECT_EQ(copy->getBackFaceDepthFailOp(), STENCIL_OP_DECR);
        EXPECT_EQ(copy->getFrontFacePassOp(), STENCIL_OP_REPLACE);
        EXPECT_EQ(copy->getFrontFaceDepthFailOp(), STENCIL_OP_INCR);
        EXPECT_EQ(copy->getDepthWriteMask(), DEPTH_WRITE_MASK_ZERO);
        EXPECT_EQ(copy->getDepthFunc(), COMPARISON_GREATER);

        // 271 is 0x10f, whose low eight bits are the expected 0x0f. The short names "ALL" and
        // "LESS" are not recognised and give DEPTH_WRITE_MASK_ZERO and COMPARISON_NEVER. Inside
        // frontFace the unknown names give STENCIL_OP_KEEP and COMPARISON_NEVER, whereas backFace
        // is a number instead of an object and is skipped, so its function goes from NOT_EQUAL
        // back to the default ALWAYS.
        importJson(*copy, R"({"stencilReadMask": 271, "depthWriteMask": "ALL", "depthFunc": "LESS",
                               "frontFace": {"stencilFailOp": "KEEP_IT", "stencilFunc": "SOMETIMES"}, "backFace": 3})");
        EXPECT_EQ(copy->getStencilReadMask(), 0x0f);
        EXPECT_EQ(copy->getStencilWriteMask(), 0xff);
        EXPECT_EQ(copy->getDepthWriteMask(), DEPTH_WRITE_MASK_ZERO);
        EXPECT_EQ(copy->getDepthFunc(), COMPARISON_NEVER);
        EXPECT_EQ(copy->getFrontFaceFailOp(), STENCIL_OP_KEEP);
        EXPECT_EQ(copy->getFrontFaceFunc(), COMPARISON_NEVER);
        EXPECT_EQ(copy->getBackFaceFunc(), COMPARISON_ALWAYS);
        // Spelled in full, the same mask is read as ALL, where the short form above gave ZERO.
        importJson(*copy, R"({"depthWriteMask": "DEPTH_WRITE_MASK_ALL"})");
        EXPECT_EQ(copy->getDepthWriteMask(), DEPTH_WRITE_MASK_ALL);
    }

    TEST_F(RenderStates, RasterStatesWriteTheirKeysInAlphabeticalOrderAndTakeOnlyFloatLiterals)
    {
        RasterState* state = RasterStateManager::getInstanceRef().createOrRetrieve("raster");
        EXPECT_EQ(state->getResourceTypeName(), RASTER_STATE);
        EXPECT_EQ(keysOf(*state), "name antiAliasedLine cullMode depthBias depthBiasClamp depthClip fillMode frontCounterClockwise "
                                  "multiSample scissor slopeScaledDepthBias");
        state->setCullMode(CULL_FRONT);
        state->setFillMode(FILL_WIREFRAME);
        state->setDepthBias(-12);
        state->setDepthBiasClamp(0.125f);
        // One seventh has no exact binary or short decimal form, and the copy is compared without
        // tolerance. The exported text therefore needs enough digits to give back the same float.
        state->setSlopeScaledDepthBias(1.f / 7.f);
        state->setScissor(true);
        state->setFrontCounterClockwise(false);
        // The forced sample count has no key in the list above, so it does not travel: the copy
        // still reports 0 after the import.
        state->setForcedSampleCount(4);

        RasterState* copy = RasterStateManager::getInstanceRef().createOrRetrieve("copy");
        importJson(*copy, jsonOf(*state));
        EXPECT_EQ(copy->getCullMode(), CULL_FRONT);
        EXPECT_EQ(copy->getFillMode(), FILL_WIREFRAME);
        EXPECT_EQ(copy->getDepthBias(), -12);
        EXPECT_EQ(copy->getDepthBiasClamp(), 0.125f);
        EXPECT_EQ(copy->getSlopeScaledDepthBias(), 1.f / 7.f);
        EXPECT_TRUE(copy->getScissor());
        EXPECT_FALSE(copy->getFrontCounterClockwise());
        EXPECT_EQ(copy->getForcedSampleCount(), 0u);

        // The literal 1 has no decimal point and counts as an integer, so the float member skips
        // it and keeps its default 0. The unknown names give CULL_NONE and FILL_WIREFRAME.
        importJson(*copy, R"({"depthBiasClamp": 1, "cullMode": "CULL_SIDEWAYS", "fillMode": "FILL_POINT"})");
        EXPECT_EQ(copy->getDepthBiasClamp(), 0.f);
        EXPECT_EQ(copy->getCullMode(), CULL_NONE);
        EXPECT_EQ(copy->getFillMode(), FILL_WIREFRAME);
        // Writing 1.0 makes it a float literal, and now the value is taken.
        importJson(*copy, R"({"depthBiasClamp": 1.0, "cullMode": "CULL_NONE", "fillMode": "FILL_SOLID"})");
        EXPECT_EQ(copy->getDepthBiasClamp(), 1.f);
        EXPECT_EQ(copy->getCullMode(), CULL_NONE);
        EXPECT_EQ(copy->getFillMode(), FILL_SOLID);
    }

    TEST_F(RenderStates, EachManagerKeepsALoadedUnnamedDefaultStateOutOfItsRegistry)
    {
        BlendState* blend = BlendStateManager::getInstanceRef().getDefaultState();
        DepthStencilState* depth = DepthStencilStateManager::getInstanceRef().getDefaultState();
        RasterState* raster = RasterStateManager::getInstanceRef().getDefaultState();
        ASSERT_NE(blend, nullptr);
        ASSERT_NE(depth, nullptr);
        ASSERT_NE(raster, nullptr);
        // The three pointers have different types, so the list must name their common base
        // Resource for the loop to compile.
        for (Resource* state : std::initializer_list<Resource*>{blend, depth, raster})
        {
            EXPECT_EQ(state->getLoadState(), LOADED);
            EXPECT_EQ(state->getResourceName(), "NO_NAME");
        }
        // The default states carry the name NO_NAME but cannot be found by it, nor by index: the
        // raster registry is still empty although its default state exists.
        EXPECT_EQ(BlendStateManager::getInstanceRef().get("NO_NAME"), nullptr);
        EXPECT_EQ(RasterStateManager::getInstanceRef().getByIndex(0), nullptr);
        EXPECT_TRUE(depth->getDepthEnabled());
        EXPECT_TRUE(depth->getStencilEnabled());
        EXPECT_EQ(blend->getSrcBlend(0), BLEND_ONE);

        // Drops the calls recorded so far, so that the expected list begins with the load of
        // "named".
        qvTestSupport::NullGraphicsJournal::instance().reset();
        RasterStateManager::getInstanceRef().createOrRetrieve("named")->load();
        // Tearing down the manager handles the registered state first and the default state last,
        // each unloaded before it is deleted. The raster pointer fetched above must not be used
        // after this call.
        RasterStateManager::kill();
        const std::vector<std::string> expected = {"load RASTER_STATE named", "unload RASTER_STATE named", "delete RASTER_STATE named",
                                                   "unload RASTER_STATE NO_NAME", "delete RASTER_STATE NO_NAME"};
        EXPECT_EQ(qvTestSupport::NullGraphicsJournal::instance().calls, expected);
    }
}
