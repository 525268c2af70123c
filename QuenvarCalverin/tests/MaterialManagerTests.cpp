/*
 * Checks the registry of materials: creation by name and type, lookup by name and index, renaming
 * and erasing, with the refusals and their exact log texts. Each loaded material drives a shader
 * registered as QUENVAR_MATERIAL_ plus its name, so a rename has to move both entries together.
 * Erasing a material releases its program but leaves the shader registered, and the next material
 * of that name takes it over when it loads.
 */
#include "CalverinTestSupport.h"

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

#include <gtest/gtest.h>

#include <set>

namespace qvCalverinTests
{
    using qvCalverin::MaterialManager;

    class MaterialManagerTest : public CalverinTest
    {
    protected:
        MaterialManager& materials() { return MaterialManager::getInstanceRef(); }
    };

    TEST_F(MaterialManagerTest, CreatesOnceByNameAndType)
    {
        qvCalverin::Material* first = materials().createOrRetrieve("m", qvCalverin::PBS);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(materials().createOrRetrieve("m", qvCalverin::PBS), first);
        EXPECT_EQ(first->getName(), "m");
        EXPECT_EQ(first->getShader(), nullptr) << "created unloaded";
        // Asking again with the same type is a normal lookup and must not log anything.
        EXPECT_TRUE(calverinLog.entries.empty());
    }

    TEST_F(MaterialManagerTest, RefusesATypeClashAndAnUnknownTypeWithTheirTexts)
    {
        qvCalverin::Material* stored = materials().createOrRetrieve("m", qvCalverin::PBS);
        // An existing name is checked before the type itself, so this request is reported as a
        // clash with PBS and not as an unknown type.
        EXPECT_EQ(materials().createOrRetrieve("m", qvCalverin::UNKNOWN), nullptr);
        EXPECT_EQ(materials().get("m"), stored);
        EXPECT_EQ(materials().createOrRetrieve("n", qvCalverin::UNKNOWN), nullptr);
        // A refused request must not leave an empty entry behind under the name.
        EXPECT_EQ(materials().get("n"), nullptr);
        // The whole list is compared, so the two refusals give one message each, in this order,
        // and the lookups add none.
        EXPECT_EQ(calverinLog.messagesFrom("MaterialManager"),
                  (std::vector<std::string>{
                      "Requesting material 'm' as UNKNOWN but it already exists as PBS. Preventing override and "
                      "returning nullptr.",
                      "Requested an unknown type of material, allocation cannot happen. Returning nullptr."}));
    }

    TEST_F(MaterialManagerTest, IndexesVisitEveryMaterialOnce)
    {
        const char* const names[] = {"a", "b", "c", "d"};
        std::set<qvCalverin::Material*> created;
        for (const char* name : names)
            created.insert(materials().createOrRetrieve(name, qvCalverin::PBS));
        // Sets are compared because the order of the indexes is not part of the check. If an index
        // repeated a material, visited would hold fewer than four and differ from created.
        std::set<qvCalverin::Material*> visited;
        for (unsigned int index = 0; index < 4; ++index)
            visited.insert(materials().getByIndex(index));
        EXPECT_EQ(visited, created);
        // One past the last index gives null, which is what ends a walk by index.
        EXPECT_EQ(materials().getByIndex(4), nullptr);
    }

    TEST_F(MaterialManagerTest, RenamingALoadedMaterialMovesItsShader)
    {
        qvCalverin::Material* material = materials().createOrRetrieve("old", qvCalverin::PBS);
        ASSERT_TRUE(material->load());
        // Kept across the rename to show that the same shader moves to the new name and is not
        // replaced by a fresh one.
        qvGraphics::Shader* shader = material->getShader();
        ASSERT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_MATERIAL_old"), shader);
        materials().rename("old", "new");
        EXPECT_EQ(materials().get("old"), nullptr);
        EXPECT_EQ(materials().get("new"), material);
        EXPECT_EQ(material->getName(), "new");
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_MATERIAL_new"), shader);
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_MATERIAL_old"), nullptr);
        // The shader's own name has to change along with its key in the ShaderManager.
        EXPECT_EQ(shader->getResourceName(), "QUENVAR_MATERIAL_new");
    }

    TEST_F(MaterialManagerTest, RenamingOntoATakenNameIsRefusedAndLosesNothing)
    {
        qvCalverin::Material* moving = materials().createOrRetrieve("a", qvCalverin::PBS);
        qvCalverin::Material* holder = materials().createOrRetrieve("b", qvCalverin::PBS);
        // Both are loaded so that each has a shader, and a rename that went halfway would show up
        // in the shader names below.
        ASSERT_TRUE(moving->load());
        ASSERT_TRUE(holder->load());
        materials().rename("a", "b");
        EXPECT_EQ(materials().get("a"), moving);
        EXPECT_EQ(materials().get("b"), holder);
        EXPECT_EQ(moving->getName(), "a");
        EXPECT_EQ(moving->getShader()->getResourceName(), "QUENVAR_MATERIAL_a");
        EXPECT_EQ(holder->getShader()->getResourceName(), "QUENVAR_MATERIAL_b");
        EXPECT_EQ(calverinLog.messagesFrom("MaterialManager"),
                  (std::vector<std::string>{"Could not rename material 'a' to 'b': another material has that name. "
                                            "Both materials keep their names."}));
        // Renaming a material that does not exist does nothing and must not create one under the
        // new name.
        materials().rename("unknown", "c");
        EXPECT_EQ(materials().get("c"), nullptr);
    }

    TEST_F(MaterialManagerTest, ErasingKeepsTheShaderRegisteredForTheNextMaterialOfTheName)
    {
        qvCalverin::Material* material = materials().createOrRetrieve("m", qvCalverin::PBS);
        ASSERT_TRUE(material->load());
        qvGraphics::Shader* shader = material->getShader();
        // The material pointer is not used after this. The shader pointer stays usable because the
        // ShaderManager still holds the shader.
        materials().erase("m");
        EXPECT_EQ(materials().get("m"), nullptr);
        EXPECT_EQ(qvGraphics::ShaderManager::getInstanceRef().get("QUENVAR_MATERIAL_m"), shader);
        EXPECT_TRUE(shader->isUnloaded());
        EXPECT_EQ(shader->getProgram(), nullptr) << "the material's program is gone with its last holder";
        // No other material holds a PBS program here, so the tracker's count falls to 0.
        EXPECT_EQ(qvCalverin::PbsProgramTracker::getInstanceRef().getProgramCount(), 0u);
        qvCalverin::Material* next = materials().createOrRetrieve("m", qvCalverin::PBS);
        ASSERT_TRUE(next->load());
        // The new material finds the shader by its name and loads it again instead of making a
        // second one.
        EXPECT_EQ(next->getShader(), shader);
        // Erasing a name that was not created has to be harmless.
        materials().erase("never");
    }

    // Needs no fixture, as the conversions are static and touch no manager. Text must match
    // exactly: lower case or a trailing space already gives UNKNOWN, and so does the number 7 in
    // the other direction.
    TEST(MaterialTypeUtils, NamesAreExactAndCaseSensitive)
    {
        EXPECT_EQ(qvCalverin::MaterialTypeUtils::stringToEnum("PBS"), qvCalverin::PBS);
        EXPECT_EQ(qvCalverin::MaterialTypeUtils::stringToEnum("pbs"), qvCalverin::UNKNOWN);
        EXPECT_EQ(qvCalverin::MaterialTypeUtils::stringToEnum("PBS "), qvCalverin::UNKNOWN);
        EXPECT_EQ(qvCalverin::MaterialTypeUtils::enumToString(qvCalverin::PBS), "PBS");
        EXPECT_EQ(qvCalverin::MaterialTypeUtils::enumToString(static_cast<qvCalverin::MATERIAL_TYPE>(7)), "UNKNOWN");
    }
}
