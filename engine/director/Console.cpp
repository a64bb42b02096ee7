/*
 * Serves the engine's debug console over sockets. The constructor registers each named command
 * with its help text and callback in `_commands`, and `runCommand` looks up a name and calls the
 * callback with the client's descriptor and the argument text. Short replies go straight to that
 * descriptor. Most work that touches the director, views or caches is queued on the main thread
 * through the scheduler, and the queued closure later writes its report to the same descriptor.
 * The constructor also hooks the log, so log lines are queued in `_debugStrings` under a mutex
 * while forwarding is on. Uploads read a file name and base64 groups directly from the socket into
 * an upload folder under the writable path.
 */
#include "director/Console.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Base64.h"
#include "base/Configuration.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Utils.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/TextureCache.h"

namespace reef {

namespace {

// Room for the longest answer and its terminator.
constexpr size_t kSendBufferSize = 16386;
// Sent after each main-thread report, so the client knows the answer is complete.
constexpr const char* kPrompt = "> ";
// Bytes that end an upload's file name as invalid: they would leave the upload folder or confuse
// a file system.
constexpr const char kInvalidFileNameChars[] = ":/\\?%*<>\"|\r\n\t";
// The help list pads each name with tabs so that the help texts line up past three tab stops.
constexpr int kTabWidth = 8;
constexpr int kHelpNameColumns = 3;

// The console that receives the log's lines.
std::atomic<Console*> s_logConsole{nullptr};

// Runs on whichever thread logs; the atomic load keeps it from reading a half-written pointer
// while a console registers or unregisters.
void forwardLogLine(const char* line)
{
    if (Console* console = s_logConsole.load()) {
        console->queueDebugString(line);
    }
}

// Sends bytes as they are; a peer that went away must not end the process with SIGPIPE.
void sendRaw(int fd, const char* data, size_t length) { (void)send(fd, data, length, MSG_NOSIGNAL); }

// The terminating zero byte is not sent; use `sendTextWithTerminator` when the client expects one.
void sendText(int fd, const char* text) { sendRaw(fd, text, std::strlen(text)); }

// The text and its terminating zero byte.
void sendTextWithTerminator(int fd, const char* text) { sendRaw(fd, text, std::strlen(text) + 1); }

void sendPrompt(int fd) { sendText(fd, kPrompt); }

// The function runs later on the main thread, so every capture must be by value; the socket
// descriptor is captured as a plain int.
void runOnMainThread(const std::function<void()>& function)
{
    Director::getInstance()->getScheduler()->performFunctionInMainThread(function);
}

// Reads one signed integer of a whitespace-separated list; missing or non-numeric gives 0.
int readInt(std::istringstream& stream)
{
    std::string word;
    if (!(stream >> word)) {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    // "12abc" parses as 12, because only a word with no leading digits counts as non-numeric; a
    // value outside the int range also gives 0.
    const long value = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || errno == ERANGE || value > INT32_MAX || value < INT32_MIN) {
        return 0;
    }
    return static_cast<int>(value);
}

// Maps a projection to the word that the `projection` command accepts or prints.
const char* projectionName(Director::Projection projection)
{
    switch (projection) {
    case Director::Projection::_2D:
        return "2d";
    case Director::Projection::_3D:
        return "3d";
    case Director::Projection::CUSTOM:
        return "custom";
    default:
        return "unknown";
    }
}

// Simulated touches reach the GL view the way the platform view's would.
enum class TouchStep { BEGAN, MOVED, ENDED };

// Each step becomes its own main-thread closure holding copies of id and position. The GL view
// takes pointers to those copies, so they live exactly as long as the call. Nothing is delivered
// when there is no GL view at that time.
void queueTouch(TouchStep step, intptr_t id, float x, float y)
{
    runOnMainThread([step, id, x, y]() {
        GLView* glview = Director::getInstance()->getOpenGLView();
        if (glview == nullptr) {
            return;
        }
        switch (step) {
        case TouchStep::BEGAN:
            glview->handleTouchesBegin(1, &id, &x, &y);
            break;
        case TouchStep::MOVED:
            glview->handleTouchesMove(1, &id, &x, &y);
            break;
        case TouchStep::ENDED:
            glview->handleTouchesEnd(1, &id, &x, &y);
            break;
        }
    });
}

// Lists only pause, end, resume, stop and start; the `director` command ignores any other word
// without a reply.
const char kDirectorHelp[] =
    "available director directives:\n"
    "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
    "\tend, exit this app.\n"
    "\tresume, resume all scheduled timers\n"
    "\tstop, Stops the animation. Nothing will be drawn.\n"
    "\tstart, Restart the animation again, Call this function only if [director stop] was called earlier\n";

const char kTouchHelp[] =
    "available touch directives:\n"
    "\ttap x y: simulate touch tap at (x,y)\n"
    "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";

// Shared reply for a malformed tap or swipe, including a swipe longer than the allowed distance.
const char kInvalidTouchArguments[] = "touch: invalid arguments.\n";

}  // namespace

// ---- helpers ----

void consoleSendFormatted(int fd, const char* format, ...)
{
    char buffer[kSendBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text would have had, not what fit. For example, a
    // 20000-byte answer returns 20000, and the clamp below sends only the 16385 bytes that were
    // written.
    const int n = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n <= 0) {
        return;
    }
    sendRaw(fd, buffer, std::min(static_cast<size_t>(n), kSendBufferSize - 1));
}

// Splits on single spaces, so two spaces in a row give an empty piece: "tap  1 2" becomes four
// pieces and fails the tap's count check. A trailing space adds no piece.
std::vector<std::string> splitBySpace(const std::string& text)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, ' ')) {
        pieces.push_back(piece);
    }
    return pieces;
}

// True only when the whole text is one float with nothing around it. Skipping is off, so " 1" and
// "1.5x" both fail.
bool isWholeFloat(const std::string& text)
{
    std::istringstream stream(text);
    float value = 0.0f;
    stream >> std::noskipws >> value;
    return !stream.fail() && stream.eof();
}

// Reads one byte per recv so that nothing past a newline is taken from the socket. A newline ends
// the read: it is stored but not counted, and `more` is false. `more` is true only when the buffer
// filled without a newline. A closed peer gives 0, and an error other than EINTR gives -1.
ssize_t readSocketBytes(int fd, void* buffer, size_t count, bool* more)
{
    auto* bytes = static_cast<char*>(buffer);
    size_t stored = 0;
    while (stored < count) {
        char c = 0;
        const ssize_t received = recv(fd, &c, 1, 0);
        if (received == 1) {
            bytes[stored] = c;
            if (c == '\n') {
                *more = false;
                return static_cast<ssize_t>(stored);
            }
            ++stored;
        } else if (received == 0) {
            *more = false;
            return 0;
        } else if (errno == EINTR) {
            // Interrupted before a byte arrived: ask again rather than leave a hole in the data.
            continue;
        } else {
            *more = false;
            return -1;
        }
    }
    *more = true;
    return static_cast<ssize_t>(count);
}

// Writes one line per node, with a dash per depth level (the root's line starts with just a
// space), and returns the number of nodes sent. A null node counts as 0.
int sendNodeTree(int fd, Node* node, int depth)
{
    if (node == nullptr) {
        return 0;
    }
    const std::string indent(static_cast<size_t>(std::max(depth, 0)), '-');
    consoleSendFormatted(fd, "%s %s\n", indent.c_str(), node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) {
        total += sendNodeTree(fd, child, depth + 1);
    }
    return total;
}

// Runs on the main thread, where the running scene and its children can be read while they are in
// use.
void sendSceneGraphReport(int fd)
{
    sendText(fd, "\n");
    const int total = sendNodeTree(fd, Director::getInstance()->getRunningScene(), 0);
    consoleSendFormatted(fd, "Total Nodes: %d\n", total);
    sendPrompt(fd);
}

// Runs on the main thread; prints the search paths, resolution order and writable path, each
// section under its own heading.
void sendFileUtilsReport(int fd)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    sendText(fd, "\nSearch Paths:\n");
    for (const std::string& path : fileUtils->getSearchPaths()) {
        consoleSendFormatted(fd, "%s\n", path.c_str());
    }
    sendText(fd, "\nResolution Order:\n");
    for (const std::string& order : fileUtils->getSearchResolutionsOrder()) {
        consoleSendFormatted(fd, "%s\n", order.c_str());
    }
    sendText(fd, "\nWriteble Path:\n");
    consoleSendFormatted(fd, "%s\n", fileUtils->getWritablePath().c_str());
    // The file utilities keep their lookup cache to themselves: the section stays empty.
    sendText(fd, "\nFull Path Cache:\n");
    sendPrompt(fd);
}

// ---- the console ----

Console::Console()
{
    // The read set starts empty; clients are added to it outside this file and removed by
    // `commandExit`.
    FD_ZERO(&_readSet);

    // Only reports that the diagnostics are off; it sends no prompt and no line break.
    addCommand("allocator", "Display allocator diagnostics for all allocators", [](int fd, const std::string&) {
        sendText(fd, "allocator diagnostics not available. RF_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                     "reefConfig");
    });

    addCommand("config", "Print the Configuration object", [](int fd, const std::string&) {
        runOnMainThread([fd]() {
            consoleSendFormatted(fd, "%s", Configuration::getInstance()->getInfo().c_str());
            sendPrompt(fd);
        });
    });

    // Without on or off it prints the current state. The flag only gates new lines in
    // `queueDebugString`; lines already queued stay.
    addCommand("debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
               [this](int fd, const std::string& args) {
                   if (args == "on" || args == "off") {
                       _sendDebugStrings = (args == "on");
                   } else {
                       consoleSendFormatted(fd, "Debug message is: %s\n", _sendDebugStrings ? "on" : "off");
                   }
               });

    addCommand("exit", "Close connection to the console", [this](int fd, const std::string&) { commandExit(fd); });

    // A flush runs at once on the console's thread, while the report is built on the main thread.
    addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
               [](int fd, const std::string& args) {
                   if (args == "flush") {
                       FileUtils::getInstance()->purgeCachedEntries();
                   } else if (args.empty()) {
                       runOnMainThread([fd]() { sendFileUtilsReport(fd); });
                   } else {
                       consoleSendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                                            args.c_str());
                   }
               });

    // Reading the current state happens on the console's thread; only the change is queued on the
    // main thread.
    addCommand("fps", "Turn on / off the FPS. Args: [on | off] ", [](int fd, const std::string& args) {
        if (args == "on" || args == "off") {
            const bool on = (args == "on");
            runOnMainThread([on]() { Director::getInstance()->setDisplayStats(on); });
        } else {
            consoleSendFormatted(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
        }
    });

    addCommand("help", "Print this message", [this](int fd, const std::string&) {
        sendTextWithTerminator(fd, "\nAvailable commands:\n");
        for (const auto& entry : _commands) {
            const Command& command = entry.second;
            consoleSendFormatted(fd, "\t%s", command.name.c_str());
            // For example, "fps" (3 characters) gets 3 tabs and "allocator" (9 characters) gets 3
            // - 1 = 2, so their help texts start in the same column.
            const int tabs = kHelpNameColumns - static_cast<int>(command.name.length()) / kTabWidth;
            for (int i = 0; i < tabs; ++i) {
                sendText(fd, "\t");
            }
            consoleSendFormatted(fd, "%s\n", command.help.c_str());
        }
    });

    // "custom" can be printed here but not set, because only 2d and 3d are accepted.
    addCommand("projection", "Change or print the current projection. Args: [2d | 3d]",
               [](int fd, const std::string& args) {
                   if (args == "2d" || args == "3d") {
                       const auto projection = args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
                       runOnMainThread([projection]() { Director::getInstance()->setProjection(projection); });
                   } else if (!args.empty()) {
                       consoleSendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n",
                                            args.c_str());
                   } else {
                       consoleSendFormatted(fd, "Current projection: %s\n",
                                            projectionName(Director::getInstance()->getProjection()));
                   }
               });

    addCommand("resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
               [this](int fd, const std::string& args) { commandResolution(fd, args); });

    addCommand("scenegraph", "Print the scene graph", [](int fd, const std::string&) {
        runOnMainThread([fd]() { sendSceneGraphReport(fd); });
    });

    addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ",
               [](int fd, const std::string& args) {
                   if (args == "flush") {
                       runOnMainThread([]() { TextureCache::getInstance()->removeAllTextures(); });
                   } else if (args.empty()) {
                       runOnMainThread([fd]() {
                           consoleSendFormatted(fd, "%s", TextureCache::getInstance()->dumpDebugInfo().c_str());
                           sendPrompt(fd);
                       });
                   } else {
                       consoleSendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                                            args.c_str());
                   }
               });

    // Pause and stop are queued on the main thread, while resume, start and end are called
    // directly on the console's thread.
    addCommand("director", "director commands, type -h or [director help] to list supported directives",
               [](int fd, const std::string& args) {
                   Director* director = Director::getInstance();
                   if (args == "help" || args == "-h") {
                       sendText(fd, kDirectorHelp);
                   } else if (args == "pause") {
                       runOnMainThread([]() { Director::getInstance()->pause(); });
                   } else if (args == "stop") {
                       runOnMainThread([]() { Director::getInstance()->stopAnimation(); });
                   } else if (args == "resume") {
                       director->resume();
                   } else if (args == "start") {
                       director->startAnimation();
                   } else if (args == "end") {
                       director->end();
                   }
               });

    addCommand("touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
               [this](int fd, const std::string& args) { commandTouch(fd, args); });

    // The callback ignores the parsed arguments, because `commandUpload` reads the name and data
    // from the socket itself.
    addCommand("upload", "upload file. Args: [filename base64_encoded_data]",
               [this](int fd, const std::string&) { commandUpload(fd); });

    addCommand("version", "print version string ", [](int fd, const std::string&) {
        consoleSendFormatted(fd, "%s\n", engineVersionString());
    });

    // Read once here; every later upload lands under this path.
    _writablePath = FileUtils::getInstance()->getWritablePath();

    // Registered after every command exists, so a log line can never reach a half-built console. A
    // newer console replaces an older one as the log's target.
    s_logConsole.store(this);
    setLogSink(&forwardLogLine);
}

Console::~Console()
{
    Console* self = this;
    // Clears the log sink only while this console is still the registered one, so destroying a
    // replaced console leaves the newer one hooked.
    if (s_logConsole.compare_exchange_strong(self, nullptr)) {
        setLogSink(nullptr);
    }
    // `_endThread` asks the worker to stop, and the join waits for it before members it reads are
    // destroyed.
    if (_running && _thread.joinable()) {
        _endThread = true;
        _thread.join();
    }
}

void Console::addCommand(const std::string& name, const std::string& help,
                         const std::function<void(int, const std::string&)>& callback)
{
    // A second registration under the same name replaces the first.
    _commands[name] = Command{name, help, callback};
}

// Returns false for an unknown name without calling anything; the args text is passed on
// untouched.
bool Console::runCommand(int fd, const std::string& name, const std::string& args)
{
    auto found = _commands.find(name);
    if (found == _commands.end()) {
        return false;
    }
    found->second.callback(fd, args);
    return true;
}

void Console::queueDebugString(const std::string& text)
{
    // The flag is checked before taking the lock, so lines logged while forwarding is off cost no
    // locking and are dropped.
    if (!_sendDebugStrings) {
        return;
    }
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    _debugStrings.push_back(text);
}

std::vector<std::string> Console::getDebugStrings() const
{
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads keep
    // logging.
    return _debugStrings;
}

void Console::commandExit(int fd)
{
    // FD_CLR on a descriptor past the set's size would write outside it.
    if (fd >= 0 && fd < FD_SETSIZE) {
        FD_CLR(fd, &_readSet);
    }
    // Removes every entry for this descriptor before closing it, so it is not used again after the
    // number is reused.
    _fds.erase(std::remove(_fds.begin(), _fds.end(), fd), _fds.end());
    close(fd);
}

void Console::commandResolution(int fd, const std::string& args)
{
    if (!args.empty()) {
        std::istringstream stream(args);
        // Missing or bad numbers become 0. For example, "1024 768" sets a 1024 by 768 design size
        // with policy 0.
        const int width = readInt(stream);
        const int height = readInt(stream);
        const int policy = readInt(stream);
        runOnMainThread([width, height, policy]() {
            if (GLView* glview = Director::getInstance()->getOpenGLView()) {
                glview->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                                static_cast<ResolutionPolicy>(policy));
            }
        });
        return;
    }
    Director* director = Director::getInstance();
    const Size points = director->getWinSize();
    const Size pixels = director->getWinSizeInPixels();
    Size design;
    int policy = 0;
    Rect visible;
    // Without a GL view, the design size, policy and visible rectangle print as zeros.
    if (GLView* glview = director->getOpenGLView()) {
        design = glview->getDesignResolutionSize();
        policy = static_cast<int>(glview->getResolutionPolicy());
        visible = glview->getVisibleRect();
    }
    consoleSendFormatted(fd,
                         "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                         "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                         static_cast<int>(points.width), static_cast<int>(points.height),
                         static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                         static_cast<int>(design.width), static_cast<int>(design.height), policy,
                         static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                         static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
}

void Console::commandTouch(int fd, const std::string& args)
{
    if (args == "help" || args == "-h") {
        sendText(fd, kTouchHelp);
        return;
    }
    const std::vector<std::string> words = splitBySpace(args);
    if (words.empty()) {
        return;
    }
    if (words[0] == "tap") {
        // A tap needs exactly two numbers after the word; it queues a begin and an end at the same
        // point with one id.
        if (words.size() != 3 || !isWholeFloat(words[1]) || !isWholeFloat(words[2])) {
            sendText(fd, kInvalidTouchArguments);
            return;
        }
        const float x = static_cast<float>(truncatedAtof(words[1].c_str()));
        const float y = static_cast<float>(truncatedAtof(words[2].c_str()));
        // Reseeds from the wall clock in seconds before drawing the id.
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        _touchId = std::rand();
        queueTouch(TouchStep::BEGAN, _touchId, x, y);
        queueTouch(TouchStep::ENDED, _touchId, x, y);
        return;
    }
    // Any other first word gets no reply.
    if (words[0] != "swipe") {
        return;
    }
    if (words.size() != 5 || !isWholeFloat(words[1]) || !isWholeFloat(words[2]) || !isWholeFloat(words[3]) ||
        !isWholeFloat(words[4])) {
        sendText(fd, kInvalidTouchArguments);
        return;
    }
    const float x1 = static_cast<float>(truncatedAtof(words[1].c_str()));
    const float y1 = static_cast<float>(truncatedAtof(words[2].c_str()));
    const float x2 = static_cast<float>(truncatedAtof(words[3].c_str()));
    const float y2 = static_cast<float>(truncatedAtof(words[4].c_str()));
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    // One move is queued per pixel: a distance past the limit would queue without end (counting down
    // by one stops changing a float beyond 2^24).
    if (!(dx <= kMaxSwipeDistance) || !(dy <= kMaxSwipeDistance)) {
        sendText(fd, kInvalidTouchArguments);
        return;
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    _touchId = std::rand();
    const intptr_t id = _touchId;
    queueTouch(TouchStep::BEGAN, id, x1, y1);

    float x = x1;
    float y = y1;
    // Steps one pixel along the longer axis and a fraction along the other. For example, (0,0) to
    // (3,1) gives dx 3 and stepY 1/3, with moves at (1,0.33) and (2,0.67), and then the end at
    // (3,1).
    if (dx > dy) {
        // The minor axis advances by a constant step so that it ends where the swipe ends.
        const float stepY = (y2 - y1) / dx;
        const float stepX = x1 < x2 ? 1.0f : -1.0f;
        while (dx > 1.0f) {
            x += stepX;
            y += stepY;
            queueTouch(TouchStep::MOVED, id, x, y);
            dx -= 1.0f;
        }
    } else {
        // A swipe to the same point has dx = dy = 0; the step is kept at 0 here to avoid dividing
        // by zero, and no move is queued.
        const float stepX = dy > 0.0f ? (x2 - x1) / dy : 0.0f;
        const float stepY = y1 < y2 ? 1.0f : -1.0f;
        while (dy > 1.0f) {
            x += stepX;
            y += stepY;
            queueTouch(TouchStep::MOVED, id, x, y);
            dy -= 1.0f;
        }
    }
    // The end uses the exact target rather than the accumulated position, which may drift from it
    // by float rounding.
    queueTouch(TouchStep::ENDED, id, x2, y2);
}

// Reads from the socket the bytes after the command word: the file name, one space, then base64
// text up to a newline.
void Console::commandUpload(int fd)
{
    std::string name;
    // The name ends at a space, at the byte limit, or when recv returns 0 or an error other than
    // EINTR.
    while (name.size() < kMaxUploadNameBytes) {
        char c = 0;
        const ssize_t received = recv(fd, &c, 1, 0);
        if (received == 1) {
            // A zero byte would cut the name short where the file system reads it.
            if (c == '\0' || std::strchr(kInvalidFileNameChars, c) != nullptr) {
                sendTextWithTerminator(fd, "upload: invalid file name!\n");
                return;
            }
            if (c == ' ') {
                break;
            }
            name.push_back(c);
        } else if (received < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    // The folder itself and its parent are not files to replace.
    if (name.empty() || name == "." || name == "..") {
        sendTextWithTerminator(fd, "upload: invalid file name!\n");
        return;
    }

    // `kUploadFolder` is appended directly to the writable path and the name to that, so both are
    // joined without any separator being added here.
    const std::string folder = _writablePath + kUploadFolder;
    const std::string path = folder + name;
    FileUtils::getInstance()->createDirectory(folder);
    // A link planted in the upload folder must not redirect the write.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) {
        sendTextWithTerminator(fd, "can't create file!\n");
        return;
    }

    size_t written = 0;
    bool tooLarge = false;
    for (;;) {
        unsigned char quantum[4] = {'=', '=', '=', '='};
        bool more = false;
        // The return value is unused: a group that ends early at a newline or a closed socket has
        // `more` false and ends the upload, and its bytes are not written.
        readSocketBytes(fd, quantum, sizeof(quantum), &more);
        if (!more) {
            break;
        }
        if (tooLarge) {
            continue;  // the rest of the data is read and dropped
        }
        unsigned char* decoded = nullptr;
        // Each four-character base64 group decodes to at most three bytes.
        const unsigned int length = base64Decode(quantum, sizeof(quantum), &decoded);
        if (decoded != nullptr && length > 0) {
            // The limit is checked before writing, so the file never exceeds `_maxUploadBytes`.
            // Once it is hit, the remaining groups are still read until the newline.
            if (written + length > _maxUploadBytes) {
                tooLarge = true;
            } else if (write(file, decoded, length) == static_cast<ssize_t>(length)) {
                written += length;
            }
        }
        free(decoded);
    }
    close(file);
    // The partial file is deleted, so an upload over the limit leaves nothing behind.
    if (tooLarge) {
        unlink(path.c_str());
        sendTextWithTerminator(fd, "upload: file too large!\n");
    }
}

}  // namespace reef
