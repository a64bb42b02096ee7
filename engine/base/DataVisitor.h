// The visitor interface of the legacy object kinds: one operation per kind. The engine itself has no visitor.
#pragma once

namespace reef {

class __String;
class __Array;

class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visit(const __String* value) = 0;
    virtual void visit(const __Array* value) = 0;
};

}  // namespace reef
