// The interface of nodes that show a text the caller sets and reads as UTF-8.
#pragma once

#include <string>

namespace reef {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;

    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace reef
