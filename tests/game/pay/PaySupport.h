// Test helpers of the payment tests: a throwaway RSA key pair made at run time, the world's payment
// service run as a child process, a pay screen that records what the client hands it, and a pump
// of the director's scheduler.
#pragma once

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/Node.h"
#include "director/Director.h"
#include "support/ChildWithPort.h"
#include "base/Scheduler.h"
#include "handle/ClientKernel.h"
#include "handle/ClientPlazz.h"
#include "handle/LogonMessages.h"
#include "handle/UserInfo.h"
#include "ui/IPayScreen.h"

namespace pay_test {

// A test value, not the key of any service.
constexpr const char* kSignKey = "0123456789abcdef0123456789abcdef";
constexpr int kTestKeyBits = 1024;

inline std::string base64(const unsigned char* bytes, int length)
{
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    out.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes, length));
    return out;
}

// An RSA key pair as the settings hold them: the private key as PKCS #8 DER and the public key as
// SubjectPublicKeyInfo DER, each base64 on one line.
struct KeyPair {
    std::string privateKey;
    std::string publicKey;

    static KeyPair generate()
    {
        KeyPair pair;
        EVP_PKEY* key = EVP_RSA_gen(kTestKeyBits);
        if (!key) {
            return pair;
        }
        PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
        unsigned char* der = nullptr;
        int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &der) : -1;
        if (length > 0) {
            pair.privateKey = base64(der, length);
            OPENSSL_free(der);
        }
        PKCS8_PRIV_KEY_INFO_free(info);
        der = nullptr;
        length = i2d_PUBKEY(key, &der);
        if (length > 0) {
            pair.publicKey = base64(der, length);
            OPENSSL_free(der);
        }
        EVP_PKEY_free(key);
        return pair;
    }
};

// The logged-in player the requests name: the own user record and the account (UTF-16, at most
// the 32 units of the account field).
inline void logInPlayer(uint64_t userId, const std::u16string& accountText)
{
    UserInfo self;
    self.userId = userId;
    CClientKernel::getInstance()->GetUserManage()->ActiveUser(&self);
    CClientKernel::getInstance()->GetUserManage()->SetSelfUserID(userId);
    uint8_t account[kAccountBytes] = {};
    memcpy(account, accountText.data(), std::min(sizeof(account), accountText.size() * sizeof(char16_t)));
    uint8_t digest[kPasswordBytes] = {};
    ClientPlazz::getInstance()->SetLoginInfo(account, digest);
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class PayWorld;

// The payment worlds running now; a pump stops at the first reply of theirs that no test asked for.
inline std::vector<const PayWorld*>& runningWorlds()
{
    static std::vector<const PayWorld*> worlds;
    return worlds;
}

// The first line not reported before in which a running world refused a request (a check failure,
// or a status of 400 or more that no rule scripted); empty when there is none.
inline std::string unexpectedWorldReply();

// Runs step() until done() holds, and stops at once, with a test failure, when a world refuses a
// request: a wrong request then fails in a moment instead of waiting out every round.
inline bool pumpWith(const std::function<bool()>& done, const std::function<void()>& step, int rounds)
{
    constexpr int kRoundsBetweenLogChecks = 10;
    for (int i = 0; i < rounds; ++i) {
        if (done()) {
            return true;
        }
        if (i % kRoundsBetweenLogChecks == 0) {
            const std::string refused = unexpectedWorldReply();
            if (!refused.empty()) {
                ADD_FAILURE() << "the payment world refused a request: " << refused;
                return done();
            }
        }
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Steps the director's scheduler, with a short real pause for the network, until done() holds.
inline bool pump(const std::function<bool()>& done, int rounds = 3000)
{
    reef::Scheduler* scheduler = reef::Director::getInstance()->getScheduler();
    return pumpWith(done, [scheduler] { scheduler->update(1.0f / 30); }, rounds);
}

// tools/world/pay_service.py on a free loopback port, with its keys, script and log in a temporary folder.
class PayWorld {
public:
    static constexpr int kStartTimeoutMs = 15000;

    PayWorld()
    {
        char pattern[] = "/tmp/reef_pay_world_XXXXXX";
        if (mkdtemp(pattern)) {
            _folder = pattern;
        }
        runningWorlds().push_back(this);
    }
    ~PayWorld()
    {
        auto& worlds = runningWorlds();
        worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
        stop();
        if (!_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(_folder, ignored);
        }
    }

    // Starts the service; false when it does not report its port in time.
    bool start(const std::string& publicKey, const std::string& rules = "[]",
               const std::vector<std::string>& extra = {})
    {
        if (_folder.empty()) {
            return false;
        }
        writePrivate(_folder + "/sign.key", kSignKey);
        writePrivate(_folder + "/public.key", publicKey);
        std::ofstream(_folder + "/rules.json") << rules;
        // First line: "pay_service listening on 127.0.0.1:<port>".
        std::vector<std::string> args = {"/usr/bin/python3", std::string(REEF_SOURCE_DIR) + "/tools/world/pay_service.py",
                                         "--port", "0", "--sign-key-file", _folder + "/sign.key",
                                         "--public-key-file", _folder + "/public.key", "--script",
                                         _folder + "/rules.json", "--log", logPath(), "--idle", "120",
                                         "--max-time", "600"};
        args.insert(args.end(), extra.begin(), extra.end());
        _port = test_support::spawnReportingPort(args, kStartTimeoutMs, &_pid);
        return _port > 0;
    }

    void stop()
    {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }
    std::string logPath() const { return _folder + "/pay.log"; }
    std::string log() const { return readFile(logPath()); }
    // A test that means the world to refuse its requests says so; its pumps then do not stop there.
    void expectRefusals(bool expected = true) { _refusalsExpected = expected; }
    // The first whole log line not looked at before that shows a refused request; empty when none.
    std::string takeRefusal() const
    {
        const std::string text = log();
        const size_t end = text.rfind('\n');
        if (end == std::string::npos || end + 1 <= _checkedUpTo) {
            return std::string();
        }
        std::istringstream lines(text.substr(_checkedUpTo, end + 1 - _checkedUpTo));
        _checkedUpTo = end + 1;
        for (std::string line; std::getline(lines, line);) {
            const size_t arrow = line.find(" -> ");
            const bool refusedStatus = arrow != std::string::npos && arrow + 4 < line.size() &&
                                       (line[arrow + 4] == '4' || line[arrow + 4] == '5') &&
                                       line.find(" scripted") == std::string::npos;
            if (!_refusalsExpected && (line.find("check failure") != std::string::npos || refusedStatus)) {
                return line;
            }
        }
        return std::string();
    }

private:
    static void writePrivate(const std::string& path, const std::string& text)
    {
        std::ofstream(path) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    std::string _folder;
    pid_t _pid = -1;
    int _port = 0;
    bool _refusalsExpected = false;
    mutable size_t _checkedUpTo = 0;
};

inline std::string unexpectedWorldReply()
{
    for (const PayWorld* world : runningWorlds()) {
        const std::string refused = world->takeRefusal();
        if (!refused.empty()) {
            return refused;
        }
    }
    return std::string();
}

// A pay screen that records what the client hands it. Result layers go to a node of its own.
class RecordingScreen : public IPayScreen {
public:
    RecordingScreen() : _parent(reef::Node::create()) { _parent->retain(); }
    ~RecordingScreen() override { _parent->release(); }
    reef::Node* resultParent() override { return gone ? nullptr : _parent; }

    void setOrderPending(bool value) override { pending = value; }
    void showTip(const std::string& text, float& seconds) override
    {
        tips.push_back(text);
        tipSeconds = seconds;
    }
    void onOrderCreated(const std::string& number, const std::string& amount) override
    {
        orderNo = number;
        amountText = amount;
    }
    void startAlipay(const std::string& orderString) override
    {
        orderStrings.push_back(orderString);
        if (onAlipay) {
            onAlipay(orderString);
        }
    }
    void onPayUrl(const std::string& url) override { payUrls.push_back(url); }

    bool pending = false;
    std::vector<std::string> tips;
    float tipSeconds = 0.0f;
    std::string orderNo;
    std::string amountText;
    std::vector<std::string> orderStrings;
    std::vector<std::string> payUrls;
    std::function<void(const std::string&)> onAlipay;
    bool gone = false;  // as a screen that is no longer the running one

private:
    reef::Node* _parent;
};

}  // namespace pay_test
