/*
 * Checks sampler declarations: the default description, the round trip through JSON, the handling
 * of bad input, the setters that take names, and the teardown order. Samplers come from the
 * SamplerManager singleton by name, and settings pass between them as exported text only. An
 * import first returns the sampler to its defaults and then applies the members it can read, so
 * earlier settings do not survive it.
 */
#include "DeclarationTestSupport.h"

#include <QuenvarGraphics/resources/SamplerManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <algorithm>
#include <cfloat>

using namespace qvGraphics;
using namespace qvGraphicsTests;

namespace
{
    // Adds a shortcut for getting a sampler by name. The manager owns the result and deletes it in
    // kill, so tests must not delete it themselves.
    class SamplerDeclarations : public qvTestSupport::NullGraphicsTest
    {
    protected:
        Sampler* make(const char* name) { return SamplerManager::getInstanceRef().createOrRetrieve(name); }
    };

    TEST_F(SamplerDeclarations, ANewSamplerExportsTheDefaultDescription)
    {
        Sampler* sampler = make("linear");
        EXPECT_EQ(sampler->getResourceTypeName(), SAMPLER);
        EXPECT_EQ(keysOf(*sampler),
                  "name filtering addressU addressV addressW maxAnisotropy minLodLevel maxLodLevel mipBias borderColor comparisonFunc");
        qvExport::Node node;
        sampler->exportClassToTree(&node);
        EXPECT_EQ(node.getMemberValue("name")->getValueAsString(), "linear");
        EXPECT_EQ(node.getMemberValue("filtering")->getValueAsString(), "FILTER_MIN_MAG_MIP_LINEAR");
        EXPECT_EQ(node.getMemberValue("addressW")->getValueAsString(), "TEXTURE_ADDRESS_WRAP");
        EXPECT_EQ(node.getMemberValue("maxAnisotropy")->getValueAsInt(), 4);
        EXPECT_EQ(node.getMemberValue("minLodLevel")->getValueAsFloat(), 0.f);
        // FLT_MAX leaves the mip range without a practical upper limit.
        EXPECT_EQ(node.getMemberValue("maxLodLevel")->getValueAsFloat(), FLT_MAX);
        EXPECT_EQ(node.getMemberValue("borderColor")->getValueAsString(), "0, 0, 0, 0");
        EXPECT_EQ(node.getMemberValue("comparisonFunc")->getValueAsString(), "COMPARISON_ALWAYS");
    }

    TEST_F(SamplerDeclarations, ExportThenImportKeepsEverySettingToTheBit)
    {
        Sampler* original = make("original");
        original->setFilter(FILTER_COMPARISON_ANISOTROPIC);
        original->setAddressModeU(TEXTURE_ADDRESS_BORDER);
        original->setAddressModeV(TEXTURE_ADDRESS_MIRROR_ONCE);
        original->setAddressModeW(TEXTURE_ADDRESS_CLAMP);
        original->setMaxAnisotropy(8);
        // EXPECT_EQ compares floats exactly, so the exported text must carry enough digits to
        // restore each one; nine significant digits suffice for a float. The border colour below
        // mixes magnitudes for the same reason: with six fixed decimals, 1e-7 would be written as
        // 0.000000.
        original->setLod(0.1f, 7.3f);
        original->setMipLodBias(-0.333333343f);
        original->setBorderColor(0.1f, 1.f / 3.f, 123456.789f, 1e-7f);
        original->setComparisonFunc(COMPARISON_GREATER_EQUAL);

        Sampler* copy = make("copy");
        importJson(*copy, jsonOf(*original));
        EXPECT_EQ(copy->getFilter(), FILTER_COMPARISON_ANISOTROPIC);
        EXPECT_EQ(copy->getAddressModeU(), TEXTURE_ADDRESS_BORDER);
        EXPECT_EQ(copy->getAddressModeV(), TEXTURE_ADDRESS_MIRROR_ONCE);
        EXPECT_EQ(copy->getAddressModeW(), TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(copy->getMaxAnisotropy(), 8u);
        EXPECT_EQ(copy->getMinLod(), 0.1f);
        EXPECT_EQ(copy->getMaxLod(), 7.3f);
        EXPECT_EQ(copy->getMipLodBias(), -0.333333343f);
        EXPECT_EQ(copy->getBorderColorR(), 0.1f);
        EXPECT_EQ(copy->getBorderColorG(), 1.f / 3.f);
        EXPECT_EQ(copy->getBorderColorB(), 123456.789f);
        EXPECT_EQ(copy->getBorderColorA(), 1e-7f);
        EXPECT_EQ(copy->getComparisonFunc(), COMPARISON_GREATER_EQUAL);
        // The name is the declaration reader's business.
        EXPECT_EQ(copy->getResourceName(), "copy");
    }

    TEST_F(SamplerDeclarations, ImportStartsFromTheDefaultsAndSkipsMistypedMembers)
    {
        Sampler* sampler = make("s");
        sampler->setLod(2.f, 3.f);
        sampler->setFilter(FILTER_ANISOTROPIC);
        // The integer 8 is accepted for this float member, unlike depthBiasClamp in the raster
        // state test. The minimum level and the filter are not mentioned and fall back from 2 and
        // anisotropic to 0 and linear.
        importJson(*sampler, R"({"maxLodLevel": 8})");
        EXPECT_EQ(sampler->getMinLod(), 0.f);
        EXPECT_EQ(sampler->getMaxLod(), 8.f);
        EXPECT_EQ(sampler->getFilter(), FILTER_MIN_MAG_MIP_LINEAR);

        // The wrong types for filtering and mipBias leave the defaults in place, while the unknown
        // comparison name gives NEVER instead of the default ALWAYS. The key filteringX must not
        // be taken for filtering, and the colour is read despite its uneven spacing.
        importJson(*sampler, R"({"filtering": 3, "mipBias": "0.5", "addressU": "TEXTURE_ADDRESS_SOMEWHERE",
                                 "comparisonFunc": "NOT_A_FUNC", "filteringX": "FILTER_ANISOTROPIC", "borderColor": "0.5,0.25, 1, 2"})");
        EXPECT_EQ(sampler->getFilter(), FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(sampler->getMipLodBias(), 0.f);
        EXPECT_EQ(sampler->getAddressModeU(), TEXTURE_ADDRESS_WRAP);
        EXPECT_EQ(sampler->getComparisonFunc(), COMPARISON_NEVER);
        EXPECT_EQ(sampler->getBorderColorR(), 0.5f);
        EXPECT_EQ(sampler->getBorderColorG(), 0.25f);
        EXPECT_EQ(sampler->getBorderColorA(), 2.f);

        // An unknown filter name gives point filtering, whereas the mistyped value above kept
        // linear. The anisotropy of 64 is cut to 16.
        importJson(*sampler, R"({"filtering": "BOGUS", "maxAnisotropy": 64})");
        EXPECT_EQ(sampler->getFilter(), FILTER_MIN_MAG_MIP_POINT);
        EXPECT_EQ(sampler->getMaxAnisotropy(), 16u);
    }

    TEST_F(SamplerDeclarations, NameSettersConvertThroughTheTables)
    {
        Sampler* sampler = make("s");
        sampler->setAddressModeUFromString("TEXTURE_ADDRESS_BORDER");
        EXPECT_EQ(sampler->getAddressModeUAsString(), "TEXTURE_ADDRESS_BORDER");
        sampler->setAddressModeVFromString("TEXTURE_ADDRESS_MIRROR");
        EXPECT_EQ(sampler->getAddressModeVAsString(), "TEXTURE_ADDRESS_MIRROR");
        // Not a full enumerator name, so it ends at WRAP just as the unknown address name did in
        // the import test.
        sampler->setAddressModeWFromString("wrap");
        EXPECT_EQ(sampler->getAddressModeWAsString(), "TEXTURE_ADDRESS_WRAP");
        sampler->setFilterMethodFromString("FILTER_MAXIMUM_MIN_MAG_MIP_LINEAR");
        EXPECT_EQ(sampler->getFilteringAsString(), "FILTER_MAXIMUM_MIN_MAG_MIP_LINEAR");
        sampler->setComparisonFuncFromString("COMPARISON_EQUAL");
        EXPECT_EQ(sampler->getComparisonFuncAsString(), "COMPARISON_EQUAL");
        // Zero is raised to 1, which with the cut from 64 to 16 above gives a range of 1 to 16.
        sampler->setMaxAnisotropy(0);
        EXPECT_EQ(sampler->getMaxAnisotropy(), 1u);
    }

    TEST_F(SamplerDeclarations, TheManagerUnloadsEverySamplerBeforeDeletingIt)
    {
        Sampler* sampler = make("loaded");
        ASSERT_TRUE(sampler->load());
        // Clears the journal after the load, so the search below sees the calls made by kill. The
        // sampler pointer is no longer valid once kill has run.
        qvTestSupport::NullGraphicsJournal::instance().reset();
        SamplerManager::kill();
        const std::vector<std::string>& calls = qvTestSupport::NullGraphicsJournal::instance().calls;
        const auto unload = std::find(calls.begin(), calls.end(), "unload SAMPLER loaded");
        const auto erase = std::find(calls.begin(), calls.end(), "delete SAMPLER loaded");
        ASSERT_NE(unload, calls.end());
        // Both iterators point into the same vector, so the smaller one is the call that was
        // recorded earlier.
        EXPECT_LT(unload, erase);
    }
}
