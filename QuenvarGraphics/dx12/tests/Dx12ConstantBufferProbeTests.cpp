#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12ConstantBufferProbe.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>

#include <algorithm>

using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    class Dx12ConstantBufferProbeTest : public Dx12Test
    {
    protected:
        static ULONG references(IUnknown* object)
        {
            object->AddRef();
            return object->Release();
        }
    };

    const char* const tablesLine = "The device reads constant buffers through descriptor tables.";
    const char* const rootViewsLine =
        "The device reads zeros through descriptor tables: constant buffers are bound as root constant-buffer views.";

    TEST_F(Dx12ConstantBufferProbeTest, StartUpDecidesOnceAndRootSignaturesFollowTheAnswer)
    {
        const std::vector<std::string> lines = log.messagesFrom("Dx12Renderer");
        const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line == tablesLine || line == rootViewsLine;
        });
        EXPECT_EQ(said, 1);
        const Dx12ConstantBufferBinding chosen = Dx12RootSignatureManager::getDeviceConstantBufferBinding();
        EXPECT_TRUE(log.contains(chosen == Dx12ConstantBufferBinding::ROOT_VIEW ? rootViewsLine : tablesLine, "Dx12Renderer"));
        // Measured on this platform's Direct3D 12: tables read zeros, root views read the constant.
        EXPECT_EQ(chosen, Dx12ConstantBufferBinding::ROOT_VIEW);
        Dx12RootSignatureManager::kill();
        EXPECT_EQ(Dx12RootSignatureManager::getInstanceRef().getConstantBufferBinding(), chosen);
    }

    TEST_F(Dx12ConstantBufferProbeTest, TheDrawGivesTheSameAnswerAgainAndLeavesNothingBehind)
    {
        renderer->flushSystem();
        const ULONG deviceReferences = references(device);
        const ULONG queueReferences = references(queue);
        EXPECT_EQ(probeConstantBufferBinding(device, queue), Dx12RootSignatureManager::getDeviceConstantBufferBinding());
        // The driver's own worker thread lets go of what the draw used once it has seen the GPU finish, a moment
        // after the fence the probe waited on (on a loaded machine, visibly later): that moment is waited for.
        for (int attempt = 0; attempt < 200 && references(device) != deviceReferences; ++attempt)
            Sleep(10);
        EXPECT_EQ(references(device), deviceReferences);
        EXPECT_EQ(references(queue), queueReferences);
        // The draw reads the constant through a root view; through the table it reads what made the choice.
        unsigned char viewed[4] = {};
        ASSERT_TRUE(drawConstantBufferProbe(device, queue, Dx12ConstantBufferBinding::ROOT_VIEW, viewed));
        EXPECT_EQ(std::vector<unsigned char>(viewed, viewed + 4), (std::vector<unsigned char>{64, 128, 191, 255}));
        unsigned char tabled[4] = {};
        ASSERT_TRUE(drawConstantBufferProbe(device, queue, Dx12ConstantBufferBinding::DESCRIPTOR_TABLE, tabled));
        probeNote("A constant read through a descriptor table: " + std::to_string(tabled[0]) + ", " + std::to_string(tabled[1]) + ", " +
                  std::to_string(tabled[2]) + ", " + std::to_string(tabled[3]));
        EXPECT_NE(std::vector<unsigned char>(tabled, tabled + 4), std::vector<unsigned char>(viewed, viewed + 4));
        // Without a device there is nothing to draw with: the tables are taken as working.
        EXPECT_EQ(probeConstantBufferBinding(nullptr, queue), Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
    }
}
