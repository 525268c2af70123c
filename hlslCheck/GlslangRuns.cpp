/*
 * Runs the glslang compiler over a list of shader stages, as child processes with at most the
 * given number at a time. runGlslang fills the free places through start, then waits for a child
 * to end and stores its result in the matching StageCompile. The command, log and module are named
 * after the source file with .sh, .log and .spv added, so two compiles in one list must not share
 * a file path.
 */
#include <hlslCheck/GlslangRuns.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

// The children get this process's environment unchanged.
extern char** environ;

namespace qvHlslCheck
{
    namespace
    {
        std::vector<std::string> argumentsOf(const std::string& compiler, const StageCompile& compile)
        {
            // The HLSL semantics are kept in the module, for the comparison of the stages' signatures.
            std::vector<std::string> arguments = {compiler,      "-D", "-V", "-e", compile.entry, "-S", compile.stage,
                                                  "-fhlsl_functionality1"};
            // Raytracing stages exist from the Vulkan 1.2 environment on.
            if (isRaytracingStage(compile.stage))
                arguments.insert(arguments.end(), {"--target-env", "vulkan1.2"});
            // Option and define form one argument: "A=1" becomes "-DA=1".
            for (const std::string& define : compile.defines)
                arguments.push_back("-D" + define);
            // Outside the pixel stage glslang quietly turns a Sample into a SampleLevel at mip 0, which
            // Direct3D refuses there: the intermediate tree still says which one the text asked for.
            if (compile.stage != "frag")
                arguments.push_back("-i");
            arguments.insert(arguments.end(), {"-o", compile.file + ".spv", compile.file});
            return arguments;
        }

        // The command again, each argument quoted for the shell, to repeat one compile by hand.
        void writeCommand(const std::vector<std::string>& arguments, const std::string& path)
        {
            std::ofstream out(path);
            for (const std::string& argument : arguments)
            {
                std::string quoted = "'";
                // A single quote cannot be escaped inside single quotes, so the string is closed,
                // an escaped quote added and the string opened again: it's becomes 'it'\''s'.
                for (char c : argument)
                    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
                out << quoted << "' ";
            }
            out << "\n";
        }

        pid_t start(const std::string& compiler, const StageCompile& compile)
        {
            std::vector<std::string> arguments = argumentsOf(compiler, compile);
            // Written before the spawn, so the command is there to repeat even when the compiler
            // does not start.
            writeCommand(arguments, compile.file + ".sh");
            std::vector<char*> argv;
            // argv points into the strings of arguments, which must stay alive and unchanged until
            // posix_spawnp has returned.
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            const std::string log = compile.file + ".log";
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The order matters: standard output is opened on the log first, then standard error
            // is made a copy of it, so both end up in one file.
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
            pid_t pid = -1;
            // posix_spawnp looks the compiler up in PATH when its name has no slash. It returns an
            // error number on failure, and the caller then sees -1.
            const int failed = posix_spawnp(&pid, compiler.c_str(), &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            return failed == 0 ? pid : -1;
        }

        std::string readAll(const std::string& path)
        {
            std::ifstream in(path);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }

    bool isRaytracingStage(const std::string& stage)
    {
        return stage == "rgen" || stage == "rmiss" || stage == "rchit" || stage == "rahit" || stage == "rint" ||
               stage == "rcall";
    }

    bool runGlslang(const std::string& compiler, std::vector<StageCompile>& compiles, unsigned int jobs)
    {
        // Maps each running child to the index of its compile, because children may end in a
        // different order from the one they started in.
        std::map<pid_t, size_t> running;
        size_t next = 0;
        bool started = true;
        while (next < compiles.size() || !running.empty())
        {
            while (started && next < compiles.size() && running.size() < jobs)
            {
                const pid_t pid = start(compiler, compiles[next]);
                if (pid < 0)
                {
                    std::fprintf(stderr, "hlsl: could not start %s\n", compiler.c_str());
                    // No more compiles are started after this, but the outer loop goes on until
                    // the children already running are collected.
                    started = false;
                    break;
                }
                running[pid] = next++;
            }
            // Reached with nothing running when the first start fails; there is then no child to
            // wait for.
            if (running.empty())
                break;
            int status = 0;
            const pid_t ended = waitpid(-1, &status, 0);
            auto found = running.find(ended);
            if (found == running.end())
                continue;
            StageCompile& compile = compiles[found->second];
            // A compiler ended by a signal counts as not passed, as does a non-zero exit code.
            compile.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            // Read only after the child has ended, when its log is complete.
            compile.output = readAll(compile.file + ".log");
            running.erase(found);
        }
        // Tells whether the compiler could be started, not whether the shaders compiled: that is
        // in each passed field. After a failed start, the compiles not reached keep the values
        // they came with.
        return started;
    }
}
