#pragma once
// The vocabulary of the trip-monitoring form: platforms, operations, log colours, the log port
// the operations write to, and the failure context an exchange leaves for the integration log.

#include <exception>
#include <string>
#include <string_view>

namespace zenta::monitoring {

// The company's monitoring platform, from the sales parameters' LAYOUT_INTEGRACAO.
enum class Platform { PathFind, Trafegus, Ravex, Other };

Platform platformFromCode(std::string_view code); // "P", "T", "X"; anything else is Other

// The operation a button starts.
enum class Operation { Envia, Resolve, Cancela, EnviaCarga, EnviaPedido, ProcessaRetorno };

// The form's actionButton text: "Envia", ..., "Envia Pedido", "Processa Retorno".
const char* actionButtonText(Operation operation);

enum class LogColour { Black, Red, Green, Highlight };

const char* logColourName(LogColour colour); // "black", "red", "green", "highlight"

// Where an operation tells the user what it does: one line at a time, in colour, and the one
// question the form asks (the cancellation's confirmation).
class LogPort {
public:
    virtual ~LogPort() = default;
    virtual void line(const std::string& text, LogColour colour) = 0;
    virtual bool confirm(const std::string& text) = 0;
};

// What a failed step leaves for the failure row of the integration log: the status received,
// the resource (or check) that failed, the request and answer texts, and the description.
struct FailureContext {
    int statusCode = 0;
    std::string resource;
    std::string request;
    std::string answer;
    std::string description;
    bool operator==(const FailureContext&) const = default;
};

// A step that has shown its red line and ends the operation; the button handler reports it as
// "Operation aborted" and writes the failure row from the context it carries.
class OperationAborted : public std::exception {
public:
    explicit OperationAborted(FailureContext context) : m_context(std::move(context)) {}
    const char* what() const noexcept override { return "Operation aborted"; }
    const FailureContext& context() const { return m_context; }

private:
    FailureContext m_context;
};

} // namespace zenta::monitoring
