#include <QuenvarGraphics/resources/DeclarationFolder.h>

#include <testSupport/EngineText.h>
#include <testSupport/ThreadEndMemoryReuse.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Sets are read and written on the loading workers, whose threads end while the program goes on: the folder
// a thread's scopes name must not be read once the thread's end has begun.
TEST(DeclarationFolderThreads, AThreadThatReadASetInAFolderEndsCleanly)
{
    using qvTestSupport::textOf;
    using qvTestSupport::ThreadEndMemoryReuse;
    constexpr int THREADS = 4;
    std::vector<std::string> seen(THREADS);
    ThreadEndMemoryReuse::reserveFor(THREADS);
    for (int i = 0; i < THREADS; ++i)
        std::thread([&, i]() {
            std::string& text = seen[static_cast<size_t>(i)];
            {
                const qvGraphics::DeclarationFolder project("projects/a-project-folder-with-a-long-name/project.qvs");
                {
                    const qvGraphics::DeclarationFolder listed("projects/a-project-folder-with-a-long-name/sets/meshes.json");
                    text = textOf(qvGraphics::DeclarationFolder::toStored("projects/a-project-folder-with-a-long-name/cube.obj"));
                }
                text += " " + textOf(qvGraphics::DeclarationFolder::current());
            }
            text += " [" + textOf(qvGraphics::DeclarationFolder::current()) + "]";
            ThreadEndMemoryReuse::whenThisThreadEnds();
        }).join();

    for (const std::string& text : seen)
        EXPECT_EQ(text, "../cube.obj projects/a-project-folder-with-a-long-name/ []");
    EXPECT_EQ(ThreadEndMemoryReuse::release(), THREADS * ThreadEndMemoryReuse::BLOCKS_PER_THREAD);
}
