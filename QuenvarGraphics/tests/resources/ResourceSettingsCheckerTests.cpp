/*
 * Runs the static checks of ResourceSettingsChecker against tables of settings: whether a resource
 * may be created, whether a map request may go ahead, and whether mapping needs a staging copy.
 * Each table test walks its rows with a new log capture, calls the checker and compares both the
 * returned bool and the logged text. A row whose expected text is null or empty demands that
 * nothing be logged. The last test pins the values that the request, copy and result descriptors
 * hold when default constructed.
 */
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvGraphics;

namespace
{
    // Has to stay above the strings built from it, because objects at namespace scope in one
    // source file are initialised in the order of their definitions.
    const std::string prefix = "Resource incorrect setting for creation. ";
    // This and the messages below stop at an open bracket. The test appends the resource name and
    // the closing one, so the full text ends in "[tex]".
    const std::string S1 = prefix + "If usage is STAGING, the resource cannot have any BIND flag set. [";
    const std::string S2 = prefix + "If usage is STAGING, CPU access cannot be NONE. [";
    const std::string I1 = prefix + "If usage is IMMUTABLE, the resource cannot have any CPU access flag set. [";
    // One message serves two mistakes, a forbidden bind flag and no bind flag at all, and it
    // covers both IMMUTABLE and DYNAMIC usage.
    const std::string B1 = prefix +
                           "If usage is IMMUTABLE / DYNAMIC, the resource cannot be bound to any of those parts : STREAM_OUTPUT, "
                           "RENDER_TARGET, DEPTH_STENCIL, UNORDERED_ACCESS. Note that it also needs at least one bind part "
                           "set (for instance SHADER_RESOURCE), as IMMUTABLE resources without bind are useless (no CPU nor "
                           "GPU access possibility). [";
    const std::string I2 = prefix + "If usage is IMMUTABLE, it needs CPU data set to transmit them during creation. [";
    const std::string D1 = prefix + "If usage is DYNAMIC, CPU access have to be WRITE. [";
    const std::string F1 = prefix + "If usage is DEFAULT, CPU access can only be NONE. [";
    const std::string U1 = prefix + "If it can be used as a stream output, it cannot be used as a UAV. [";

    // One row of the creation table: the settings passed to the checker and the message expected
    // back.
    struct CreationCase
    {
        BUFFER_USAGE usage;
        // Kept as plain integers, as are the CPU flags, so that rows can combine flags with |. The
        // call casts them back to their enum types.
        unsigned int bind;
        unsigned int cpu;
        bool hasData;
        // Points to one of the messages above. Null means that the settings are accepted and
        // nothing is logged.
        const std::string* rule;
    };

    TEST(ResourceSettingsChecker, EachCreationRuleRefusesWithItsMessageInItsOrder)
    {
        // Rows that break two rules at once fix which rule is reported. The last row casts 9 to a
        // usage that none of the usage rules answers: its CPU_ACCESS_WRITE goes unremarked, yet
        // stream output together with unordered access is still refused, so that rule does not
        // depend on the usage.
        const CreationCase cases[] = {
            {USAGE_STAGING, BIND_NONE, CPU_ACCESS_READ, false, nullptr},
            {USAGE_STAGING, BIND_SHADER_RESOURCE, CPU_ACCESS_READ, false, &S1},
            {USAGE_STAGING, BIND_NONE, CPU_ACCESS_NONE, false, &S2},
            {USAGE_STAGING, BIND_NONE, CPU_ACCESS_READ_WRITE, false, nullptr},
            {USAGE_IMMUTABLE, BIND_VERTEX_BUFFER, CPU_ACCESS_NONE, true, nullptr},
            {USAGE_IMMUTABLE, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE, true, &I1},
            {USAGE_IMMUTABLE, BIND_VERTEX_BUFFER, CPU_ACCESS_NONE, false, &I2},
            // The binding is looked at before the data.
            {USAGE_IMMUTABLE, BIND_VERTEX_BUFFER | BIND_RENDER_TARGET, CPU_ACCESS_NONE, false, &B1},
            {USAGE_IMMUTABLE, BIND_NONE, CPU_ACCESS_NONE, true, &B1},
            {USAGE_DYNAMIC, BIND_SHADER_RESOURCE, CPU_ACCESS_READ_WRITE, false, &D1},
            {USAGE_DYNAMIC, BIND_SHADER_RESOURCE, CPU_ACCESS_NONE, false, &D1},
            {USAGE_DYNAMIC, BIND_SHADER_RESOURCE, CPU_ACCESS_WRITE, false, nullptr},
            {USAGE_DYNAMIC, BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS, CPU_ACCESS_WRITE, false, &B1},
            {USAGE_DYNAMIC, BIND_NONE, CPU_ACCESS_WRITE, false, &B1},
            {USAGE_DEFAULT, BIND_STREAM_OUTPUT | BIND_UNORDERED_ACCESS, CPU_ACCESS_NONE, false, &U1},
            // The CPU access rule comes first.
            {USAGE_DEFAULT, BIND_STREAM_OUTPUT | BIND_UNORDERED_ACCESS, CPU_ACCESS_WRITE, false, &F1},
            {USAGE_DEFAULT, BIND_RENDER_TARGET | BIND_SHADER_RESOURCE, CPU_ACCESS_NONE, false, nullptr},
            {USAGE_DEFAULT, BIND_NONE, CPU_ACCESS_NONE, false, nullptr},
            {static_cast<BUFFER_USAGE>(9), BIND_STREAM_OUTPUT | BIND_UNORDERED_ACCESS, CPU_ACCESS_WRITE, false, &U1},
        };
        // The rows vary only whether a pointer is passed or null; the bytes themselves play no
        // part in what is expected.
        const unsigned char data[4] = {};
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        {
            const CreationCase& c = cases[i];
            // Created inside the loop so that the count of entries below belongs to this case
            // alone.
            qvTestSupport::GraphicsLogCapture log;
            const bool accepted = ResourceSettingsChecker::checkCreationSettings(
                c.usage, static_cast<BUFFER_BIND_FLAG>(c.bind), static_cast<BUFFER_CPU_ACCESS_FLAG>(c.cpu),
                c.hasData ? data : nullptr, "tex");
            // The rows have no names, so the index in the failure text is the way to find the one
            // that failed.
            EXPECT_EQ(accepted, c.rule == nullptr) << "case " << i;
            if (c.rule == nullptr)
            {
                EXPECT_TRUE(log.entries.empty()) << "case " << i;
                continue;
            }
            // Guards the access to entries[0]. Exactly one entry also means that checking ends at
            // the first broken rule, even for rows that break several.
            ASSERT_EQ(log.entries.size(), 1u) << "case " << i;
            EXPECT_EQ(log.entries[0].message, *c.rule + "tex]") << "case " << i;
            EXPECT_EQ(log.entries[0].source, "ResourceSettingsChecker");
        }
    }

    // One row of the map table. The texture flag matters for MAP_WRITE_NO_OVERWRITE, which a
    // DYNAMIC buffer may use and a DYNAMIC texture may not.
    struct MapCase
    {
        MAP type;
        BUFFER_USAGE usage;
        bool texture;
        // Holds just the end of the message, from the quote after the resource name onwards, or
        // null when the request is allowed.
        const char* refusal;
    };

    TEST(ResourceSettingsChecker, MapRequestsAreRefusedWhereTheUsageCannotServeThem)
    {
        // These texts begin with the closing quote of the resource name; the loop puts "Trying to
        // map resource 'res" in front. MAP_READ_WRITE requests expect the same MAP_WRITE wording.
        const char* writeImmutable = "' with MAP_WRITE while the resource is IMMUTABLE. This is impossible, refusing map request.";
        const char* writeDynamic = "' with MAP_WRITE while the resource is DYNAMIC. This is impossible, refusing map request. "
                                   "Use WRITE_DISCARD or WRITE_NO_OVERWRITE.";
        const char* discard = "' with MAP_WRITE_DISCARD while the resource is not DYNAMIC. This is impossible, refusing map request.";
        const char* noOverwrite = "' with MAP_WRITE_NO_OVERWRITE while the resource is not a buffer with DYNAMIC. This is "
                                  "impossible, refusing map request.";
        // The refusals all concern requests that write. MAP_READ passes even on an IMMUTABLE
        // resource, and so does the type value 0.
        const MapCase cases[] = {
            {MAP_WRITE, USAGE_IMMUTABLE, true, writeImmutable},  {MAP_READ_WRITE, USAGE_IMMUTABLE, false, writeImmutable},
            {MAP_WRITE, USAGE_DYNAMIC, false, writeDynamic},      {MAP_READ_WRITE, USAGE_DYNAMIC, true, writeDynamic},
            {MAP_WRITE, USAGE_DEFAULT, true, nullptr},            {MAP_WRITE, USAGE_STAGING, true, nullptr},
            {MAP_WRITE_DISCARD, USAGE_DYNAMIC, true, nullptr},    {MAP_WRITE_DISCARD, USAGE_DEFAULT, false, discard},
            {MAP_WRITE_DISCARD, USAGE_STAGING, true, discard},    {MAP_WRITE_NO_OVERWRITE, USAGE_DYNAMIC, false, nullptr},
            {MAP_WRITE_NO_OVERWRITE, USAGE_DYNAMIC, true, noOverwrite},
            {MAP_WRITE_NO_OVERWRITE, USAGE_DEFAULT, false, noOverwrite},
            {MAP_READ, USAGE_IMMUTABLE, true, nullptr},           {static_cast<MAP>(0), USAGE_IMMUTABLE, true, nullptr},
        };
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        {
            const MapCase& c = cases[i];
            qvTestSupport::GraphicsLogCapture log;
            const bool allowed = ResourceSettingsChecker::checkMapRequest(MapRequestDescriptor(c.type, 0), c.usage, c.texture, "res");
            EXPECT_EQ(allowed, c.refusal == nullptr) << "case " << i;
            if (c.refusal == nullptr)
                EXPECT_TRUE(log.entries.empty()) << "case " << i;
            else
                EXPECT_TRUE(log.contains(std::string("Trying to map resource 'res") + c.refusal, "ResourceSettingsChecker"))
                    << "case " << i << ": " << log.lastMessage();
        }
    }

    // One row of the staging table: the requested access, the usage and CPU flags the resource
    // has, and the expected answer.
    struct StagingCase
    {
        MAP type;
        BUFFER_USAGE usage;
        unsigned int cpu;
        bool staging;
        // Empty means silence, which can go together with a needed copy: the copy is then made
        // without any hint, because no flag could avoid it.
        std::string advice;
    };

    TEST(ResourceSettingsChecker, StagingCopiesAreNeededWheneverTheCpuFlagIsMissingAndAdvisedWhereItCouldBeSet)
    {
        // Shared middle part of the messages. It starts with a full stop because it directly
        // follows the name of the usage.
        const std::string copy = ". This will cause the engine to make a copy of the resource and return mapping on copied resource.";
        const std::string readAdvice = "Map requested on resource 'res' with usage set as STAGING" + copy +
                                       " Consider adding the CPU_ACCESS_READ flag to map directly the resource itself as it "
                                       "has the capacity to do so.";
        // Lacks its opening because the rows name different usages, USAGE_DYNAMIC or
        // USAGE_STAGING, and add that part themselves. The texts are compared whole, so
        // differences such as "resource" against "texture" count.
        const std::string writeAdvice = copy + " Consider adding the CPU_ACCESS_WRITE flag to map directly the resource "
                                               "itself as it has the capacity to do so.";
        const std::string readWriteAdvice = "Read / Write type map requested on texture 'res' with usage set as STAGING" + copy +
                                            " Consider adding the CPU_ACCESS_READ_WRITE flag to map directly the resource "
                                            "itself as it has the capacity to do so.";
        // A copy is needed when the CPU flags do not cover the access asked for: MAP_READ_WRITE
        // with only CPU_ACCESS_READ still needs one. Advice appears for STAGING and DYNAMIC rows,
        // but not for DEFAULT, where the creation rules above permit no CPU access flag. Type 0
        // asks for no access and needs no copy.
        const StagingCase cases[] = {
            {MAP_READ, USAGE_DEFAULT, CPU_ACCESS_NONE, true, ""},
            {MAP_READ, USAGE_STAGING, CPU_ACCESS_WRITE, true, readAdvice},
            {MAP_READ, USAGE_STAGING, CPU_ACCESS_READ, false, ""},
            {MAP_WRITE_DISCARD, USAGE_DYNAMIC, CPU_ACCESS_WRITE, false, ""},
            {MAP_WRITE_DISCARD, USAGE_DYNAMIC, CPU_ACCESS_NONE, true,
             "Write type map requested on texture 'res' with usage set as USAGE_DYNAMIC" + writeAdvice},
            {MAP_WRITE, USAGE_STAGING, CPU_ACCESS_READ, true,
             "Write type map requested on texture 'res' with usage set as USAGE_STAGING" + writeAdvice},
            {MAP_WRITE_NO_OVERWRITE, USAGE_DEFAULT, CPU_ACCESS_NONE, true, ""},
            {MAP_READ_WRITE, USAGE_DEFAULT, CPU_ACCESS_READ, true, ""},
            {MAP_READ_WRITE, USAGE_STAGING, CPU_ACCESS_READ, true, readWriteAdvice},
            {MAP_READ_WRITE, USAGE_STAGING, CPU_ACCESS_READ_WRITE, false, ""},
            {static_cast<MAP>(0), USAGE_STAGING, CPU_ACCESS_NONE, false, ""},
        };
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        {
            const StagingCase& c = cases[i];
            qvTestSupport::GraphicsLogCapture log;
            // The second argument of the descriptor is the array index, which no row varies.
            EXPECT_EQ(ResourceSettingsChecker::needsStagingCopyForMap(MapRequestDescriptor(c.type, 0), c.usage,
                                                                     static_cast<BUFFER_CPU_ACCESS_FLAG>(c.cpu), "res"),
                      c.staging)
                << "case " << i;
            if (c.advice.empty())
                EXPECT_TRUE(log.entries.empty()) << "case " << i;
            else
            {
                ASSERT_EQ(log.entries.size(), 1u) << "case " << i;
                EXPECT_EQ(log.entries[0].message, c.advice) << "case " << i;
                EXPECT_EQ(log.entries[0].source, "ResourceSettingsChecker");
            }
        }
    }

    TEST(ResourceSettingsChecker, RequestDescriptorsStartAtTheirDefaults)
    {
        // C++ accepts a const object without an initialiser only if its class sets up its own
        // members, so losing those defaults could also stop this test from compiling.
        const MapRequestDescriptor map;
        EXPECT_EQ(map._type, MAP_WRITE_DISCARD);
        EXPECT_EQ(map._arrayIndex, 0u);
        EXPECT_EQ(map._mipIndex, 0u);
        const MapRequestDescriptor read(MAP_READ, 3);
        EXPECT_EQ(read._arrayIndex, 3u);
        EXPECT_EQ(read._mipIndex, 0u);
        const UnmapRequestDescriptor unmap;
        // A beginning above the end cannot describe a real span, so an untouched descriptor
        // differs even from an empty range such as 0 to 0.
        EXPECT_GT(unmap._writtenBegin, unmap._writtenEnd);
        const ResourceGpuCopyDescriptor copy;
        EXPECT_FALSE(copy._partialCopy);
        // One sum covers five fields that should each be 0; a failure does not tell which one is
        // off.
        EXPECT_EQ(copy._srcRight + copy._srcBottom + copy._srcBack + copy._dstX + copy._dstSubresource, 0u);
        const MapResult result;
        EXPECT_EQ(result._data, nullptr);
        EXPECT_EQ(result._format, UNKNOWN_FORMAT);
    }
}
