// Runs one HTTP transfer on the worker thread through libcurl and collects what the peer answers:
// the final response's status, headers and body, or the error that ended the transfer.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace reef {
namespace network {

class HttpAsynConnection {
public:
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    // What goes out: the request as the client has built it for the transfer.
    struct Request {
        std::string url;
        // "GET", "POST", "PUT", "DELETE", or empty for the transfer's default (GET).
        std::string method;
        // Set in order; a later field of the same name (any case) replaces the earlier one.
        HeaderFields headers;
        // Body for POST and PUT; a POST or PUT without one goes out with an empty body.
        std::vector<char> body;
        // Connect time-out; without a total time also the longest the transfer may go without
        // receiving a byte.
        long timeoutSeconds = 0;
        // The longest the whole transfer may take, connect included; 0 sets no bound. When set, it
        // is also the longest the transfer may go without receiving a byte, so that a silent peer
        // is held exactly as long as one that keeps sending a byte now and then.
        long totalTimeoutSeconds = 0;
        // A body longer than this fails the transfer.
        size_t maxResponseDataSize = 0;
        // Off: a redirect reply is the final response, its target never asked.
        bool followRedirects = true;
        // When set and raised, the transfer in progress is abandoned.
        const std::atomic<bool>* cancelFlag = nullptr;

        void setHeaderField(const std::string& name, const std::string& value);
    };

    // Runs the transfer to its end; the fields below then hold the outcome.
    void startRequest(const Request& request);

    // The URL, for log lines.
    std::string srcURL;
    // Header fields of the final response in order of arrival; repeated names joined with ", ".
    HeaderFields responseHeader;
    std::vector<char> responseData;
    long responseCode = 0;
    // Standard text for the status code ("OK" for 200).
    std::string statusString;
    // Set when the transfer failed; responseError then describes why.
    bool hasError = false;
    std::string responseError;
    bool finish = false;

private:
    // The transfer library's callbacks, defined beside the transfer code.
    struct Callbacks;
    friend struct Callbacks;

    void receiveHeaderLine(const std::string& line);
    // False stops the transfer.
    bool receiveData(const char* bytes, size_t length);
    void failWith(const std::string& text);

    const Request* _request = nullptr;
    // Status of the header block being received; a redirect or an interim reply starts a new one.
    long _blockCode = 0;
    // Where each name of the block (lower-cased) sits in responseHeader, so that a peer sending
    // many distinct fields costs one look-up per field, not a scan of those before it.
    std::unordered_map<std::string, size_t> _fieldIndex;
    // The final status was not a success: its body is not wanted and the transfer was cut short.
    bool _cancelledForStatus = false;
    bool _bodyTooLarge = false;
};

}  // namespace network
}  // namespace reef
