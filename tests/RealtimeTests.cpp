/*
 * Replaces the C allocation functions, the global operator new and delete, and pthread_mutex_lock
 * with versions that forward to glibc and count calls on the calling thread while a thread-local
 * flag is set. Counted opens a measuring window by zeroing the counters and raising the flag, so
 * only work done inside it on that thread is seen. The main test runs processBlock while the
 * parameters glide, over every supported kernel path, channel count, sample rate and block size,
 * and expects no allocation and no lock. A second group forks a child into strict seccomp mode and
 * requires it to finish processing without being killed. Two further checks prove that the
 * counters and the seccomp trap really fire.
 */
#include "ProcessorHelpers.h"
#include "TessaryProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>
#include <vector>

using namespace orvalen::test;

//==============================================================================
// Every allocation and every mutex lock of this program passes through here, so a
// test can count what happens between two points on its own thread.
namespace
{
// Thread-local, so allocations and locks made by other threads at the same moment never reach a
// test's totals.
thread_local bool counting = false;
thread_local int allocations = 0;
thread_local int locks = 0;

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
// glibc's own entry points: the replacements below forward to these rather than to malloc or free,
// which would call the replacements themselves again.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);

void* malloc (size_t size)                      { noteAllocation(); return __libc_malloc (size); }
void* calloc (size_t count, size_t size)        { noteAllocation(); return __libc_calloc (count, size); }
void* realloc (void* block, size_t size)        { noteAllocation(); return __libc_realloc (block, size); }
// Freeing is not counted: only acquiring memory breaks the promise being tested.
void free (void* block)                         { __libc_free (block); }

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the next definition after this one, which is the library's lock. Being a
    // function-local static, the lookup runs on the first call only.
    static const auto real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
        ++locks;

    return real (mutex);
}
}

// Goes straight to __libc_malloc, not to malloc, so one new counts as exactly one allocation
// instead of two.
void* operator new (size_t size)
{
    noteAllocation();

    // A zero-byte request is turned into one byte, so that new still returns a distinct non-null
    // pointer as the language requires.
    if (auto* block = __libc_malloc (size == 0 ? 1 : size))
        return block;

    throw std::bad_alloc();
}

// Routed through the scalar form, so an array new is also counted once.
void* operator new[] (size_t size)                      { return operator new (size); }
void operator delete (void* block) noexcept             { __libc_free (block); }
void operator delete[] (void* block) noexcept           { __libc_free (block); }
// The sized forms of delete are replaced as well, so every delete path reaches the same free as
// the allocations.
void operator delete (void* block, size_t) noexcept     { __libc_free (block); }
void operator delete[] (void* block, size_t) noexcept   { __libc_free (block); }

//==============================================================================
namespace
{
// Counted is an RAII window: constructing it zeroes both counters and starts counting, and
// destroying it stops counting. The totals stay readable after it ends.
struct Counted
{
    Counted()    { allocations = 0; locks = 0; counting = true; }
    ~Counted()   { counting = false; }
};

// From 8 kHz to 384 kHz. The block sizes include 0 (an empty buffer) and an odd 7 next to powers
// of two.
const double kRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
const int kBlockSizes[] = { 0, 1, 7, 32, 512, 4096 };

/** Every instruction-set path of the cascade that this processor runs: each must keep the promises. */
std::vector<orvalen::CascadeKernel::Path> supportedKernelPaths()
{
    std::vector<orvalen::CascadeKernel::Path> paths;

    // Only paths the running CPU can execute are kept, so the tests never take an instruction set
    // that would fault.
    for (const auto path : orvalen::CascadeKernel::allPaths)
        if (orvalen::CascadeKernel::isSupported (path))
            paths.push_back (path);

    return paths;
}

/** Processes a few blocks while the parameters glide, calling `around` for each block. */
template <typename Around>
void processWhileGliding (TessaryAudioProcessor& processor, juce::AudioBuffer<float>& audio, Around&& around)
{
    juce::MidiBuffer midi;

    // Twelve blocks, with the three parameters retargeted together on blocks 0, 3, 6 and 9. Block
    // 0 gives (11 % 101) * 0.01 = 0.11, block 3 gives 122 % 101 = 21, so 0.21, then 0.31 and 0.41.
    // The blocks in between run while the values glide.
    for (int block = 0; block < 12; ++block)
    {
        if (block % 3 == 0)
            for (const auto* id : { "amount", "frequency", "pinch" })
                setParameter (processor, id, (float) ((block * 37 + 11) % 101) * 0.01f);

        // The buffer is refilled before every block because processBlock works in place. The sine
        // is shifted by the block index so that each block differs.
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, std::sin ((float) (i + block) * 0.05f));

        // around receives a callable that runs only processBlock, so the parameter changes and
        // buffer filling above stay outside whatever the caller measures.
        around ([&] { processor.processBlock (audio, midi); });
    }
}
} // namespace

TEST (RealTime, ProcessBlockNeitherAllocatesNorLocks)
{
    for (const auto path : supportedKernelPaths())
    {
        for (const int channels : { 1, 2 })
        {
            for (const auto rate : kRates)
            {
                for (const int blockSize : kBlockSizes)
                {
                    // A fresh processor for each combination. Preparing and layout setup happen
                    // before any window opens, so only processBlock is measured.
                    TessaryAudioProcessor processor;
                    TessaryProcessorTestAccess (processor).useKernel (path);
                    setLayout (processor, channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
                    processor.prepareToPlay (rate, blockSize);
                    juce::AudioBuffer<float> audio (channels, blockSize);

                    // Summed over all twelve blocks, because each Counted window restarts the
                    // counters from zero.
                    int allocated = 0, locked = 0;

                    processWhileGliding (processor, audio, [&] (auto&& process)
                    {
                        const Counted counted;
                        process();
                        allocated += allocations;
                        locked += locks;
                    });

                    // Names the combination, so that a failure points at the path, channel count,
                    // rate and block size involved.
                    const auto where = ::testing::Message() << orvalen::CascadeKernel::nameOf (path) << " path, " << channels
                                                            << " channels, " << rate << " Hz, block " << blockSize;
                    EXPECT_EQ (allocated, 0) << where;
                    EXPECT_EQ (locked, 0) << where;
                }
            }
        }
    }
}

TEST (RealTime, CountersSeeWhatTheyCount)
{
    // Checks the instruments themselves: one new must count as one allocation and one lock as one
    // lock. Init, unlock and destroy are not counted. Without this, the zeros above would prove
    // nothing.
    const Counted counted;
    std::unique_ptr<int> allocated (new int (3));
    pthread_mutex_t mutex;
    pthread_mutex_init (&mutex, nullptr);
    pthread_mutex_lock (&mutex);
    pthread_mutex_unlock (&mutex);
    pthread_mutex_destroy (&mutex);

    EXPECT_EQ (allocations, 1);
    EXPECT_EQ (locks, 1);
}

/** In strict secure-computing mode any system call but read, write and exit kills the
    process: a child that processes blocks in that mode and exits normally made none.
*/
template <typename Work>
int statusOfChildUnderStrictSeccomp (Work&& work)
{
    // The child gets a copy of everything prepared before fork, so work runs on a processor that
    // was set up outside the restricted mode.
    const auto child = fork();

    if (child == 0)
    {
        // If the mode cannot be entered, the child exits with 2, so the parent sees a failing
        // status rather than a pass.
        if (prctl (PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
            syscall (SYS_exit, 2);

        work();
        // The raw exit system call is used because the library exit functions issue exit_group,
        // which strict mode does not permit, and because it skips running the test framework's
        // teardown in the child.
        syscall (SYS_exit, 0);
    }

    int status = -1;
    // waitpid blocks until the child ends. The status then tells apart a normal exit from a kill
    // by signal.
    waitpid (child, &status, 0);
    return status;
}

TEST (RealTime, StrictSeccompCatchesASystemCall)
{
    // getpid lies outside the permitted set, so the child must die by SIGKILL. This shows that the
    // harness detects a system call.
    const auto status = statusOfChildUnderStrictSeccomp ([] { syscall (SYS_getpid); });
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);
}

TEST (RealTime, ProcessBlockMakesNoSystemCall)
{
    for (const auto path : supportedKernelPaths())
    {
        for (const int blockSize : { 1, 32, 512, 4096 })
        {
            // Default layout with a two-channel buffer. An impulse on the first sample of channel
            // 0, with amount at 1 and pinch at 0.6, makes the cascade carry a signal. Each later
            // block processes the previous output in place.
            TessaryAudioProcessor processor;
            TessaryProcessorTestAccess (processor).useKernel (path);
            processor.prepareToPlay (44100.0, blockSize);
            setParameter (processor, "amount", 1.0f);
            setParameter (processor, "pinch", 0.6f);
            juce::AudioBuffer<float> audio (2, blockSize);
            audio.clear();
            audio.setSample (0, 0, 1.0f);
            juce::MidiBuffer midi;

            const auto status = statusOfChildUnderStrictSeccomp ([&]
            {
                for (int block = 0; block < 50; ++block)
                    processor.processBlock (audio, midi);
            });

            // Passes only on a normal exit with status 0. A kill means processBlock made a system
            // call; a status of 2 means seccomp could not be entered.
            EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
                << orvalen::CascadeKernel::nameOf (path) << " path, block " << blockSize << ": "
                << (WIFSIGNALED (status) ? "killed by a system call" : "exit status") << " " << status;
        }
    }
}
