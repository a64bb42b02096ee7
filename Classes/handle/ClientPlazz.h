// The plaza object: the logged-in player's credentials that every logon reads, and the socket
// engine's read sink, which passes each packet on to the client kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "handle/ITCPSocketReadManage.h"
#include "handle/LogonMessages.h"

class ClientPlazz : public ITCPSocketReadManage {
public:
    static ClientPlazz* getInstance();

    // Forwards the packet to the client kernel; true.
    bool OnSocketRead(uint16_t main, uint16_t sub, void* data, uint16_t size) override;
    void OnSocketNotify() override {}
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual uint32_t Reserved6() const { return _valueB; }
    virtual uint32_t Reserved7() const { return _valueA; }
    virtual int Reserved8() const { return 0; }
    virtual std::wstring GetProductKey() const;
    virtual std::wstring GetOptionFileName() const;
    virtual std::wstring GetDataKey() const;

    // Account (64 bytes of UTF-16LE) and the MD5 hex digest of the password (66 bytes of UTF-16LE).
    void SetLoginInfo(const void* account, const void* passwordDigest);
    // The digest of the bank password (66 bytes of UTF-16LE).
    void SetSecondPassword(const void* digest);
    // Wipes the account and both digests, as the player logs out: nothing of them stays in memory.
    void ClearLoginInfo();
    // An account is stored (its text is not empty).
    bool HasLoginInfo() const;
    const uint8_t* GetAccounts() const { return _accounts; }
    const uint8_t* GetPassword() const { return _password; }
    const uint8_t* GetSecondPassword() const { return _secondPassword; }

private:
    ClientPlazz();
    ~ClientPlazz() override;

    uint32_t _valueA = 0;
    uint8_t _accounts[kAccountBytes];
    uint8_t _password[kPasswordBytes];
    uint8_t _secondPassword[kPasswordBytes];
    uint32_t _valueB = 0;
};
