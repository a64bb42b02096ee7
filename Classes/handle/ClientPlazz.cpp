/*
 * Holds the logged-in player's account and password digests in fixed byte buffers of one
 * process-wide instance, and forwards each packet the socket engine reads to the client kernel.
 * SetLoginInfo and SetSecondPassword copy whole buffers from the caller, while ClearLoginInfo and
 * the destructor wipe them through secureZero.
 */
#include "handle/ClientPlazz.h"

#include <cstring>

#include "handle/ClientKernel.h"
#include "handle/PlatformConstants.h"
#include "handle/SecureZero.h"

namespace {

const wchar_t kOptionFileName[] = L"gameoption.ini";

}  // namespace

ClientPlazz* ClientPlazz::getInstance()
{
    // Made once, on the first call, and held by a raw pointer that nothing here deletes.
    static ClientPlazz* instance = new ClientPlazz();
    return instance;
}

ClientPlazz::ClientPlazz()
{
    std::memset(_accounts, 0, sizeof(_accounts));
    std::memset(_password, 0, sizeof(_password));
    std::memset(_secondPassword, 0, sizeof(_secondPassword));
}

ClientPlazz::~ClientPlazz()
{
    secureZero(_password, sizeof(_password));
    secureZero(_secondPassword, sizeof(_secondPassword));
}

bool ClientPlazz::OnSocketRead(uint16_t main, uint16_t sub, void* data, uint16_t size)
{
    CClientKernel::getInstance()->OnSocketRead(main, sub, data, size);
    return true;
}

std::wstring ClientPlazz::GetProductKey() const
{
    return kProductKey;
}

std::wstring ClientPlazz::GetOptionFileName() const
{
    return kOptionFileName;
}

std::wstring ClientPlazz::GetDataKey() const
{
    return kProductDataKey;
}

void ClientPlazz::SetLoginInfo(const void* account, const void* passwordDigest)
{
    if (account) {
        // Copies exactly kAccountBytes bytes, so the caller's buffer must hold that many; a null
        // pointer leaves the stored account as it was.
        std::memcpy(_accounts, account, sizeof(_accounts));
    }
    if (passwordDigest) {
        std::memcpy(_password, passwordDigest, sizeof(_password));
    }
}

void ClientPlazz::SetSecondPassword(const void* digest)
{
    if (digest) {
        std::memcpy(_secondPassword, digest, sizeof(_secondPassword));
    }
}

void ClientPlazz::ClearLoginInfo()
{
    secureZero(_accounts, sizeof(_accounts));
    secureZero(_password, sizeof(_password));
    secureZero(_secondPassword, sizeof(_secondPassword));
}

bool ClientPlazz::HasLoginInfo() const
{
    // Tests only the first two bytes, one UTF-16LE unit, so an account whose first unit is nonzero
    // counts as stored.
    return _accounts[0] != 0 || _accounts[1] != 0;
}
