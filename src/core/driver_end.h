// The driver's one way out, as every layer reaches it: a reason, and the end that the program
// registered. The program alone decides what each reason does on the way (marks in the block, a
// flush, a tone, closing the sensor, the line for the person) and with which exit code.
#pragma once

namespace padlink {

// Why the driver ends.
enum class EndReason {
    ExitControl,       // the dialog's "Exit" control
    Stopped,           // asked to stop: the platform cancelled the dialog
    ConnectionClosed,  // a read failed: the cable was pulled or the connection closed
    Unplugged,         // the removal probe found the sensor gone
    SilentSensor,      // the sensor stopped answering a command
    TypeUnanswered,    // start-up: the sensor did not answer the type query
    TypeUnknown,       // start-up: the sensor answered with no type the driver knows
    NoSensor,          // no device with the ids of HW.txt
    NoAccess,          // the sensor is there but may not be opened
    CannotConnect,     // the sensor's connection cannot be made
    NoSharedBlock,     // no shared status block can be opened or made
    ChannelInUse,      // the command channel was owned before start-up could claim it
};

// The program's end for a reason; it must not return.
using DriverEnd = void (*)(EndReason reason);

// Registers the end that EndDriver calls (the program does so before anything can end it).
void SetDriverEnd(DriverEnd end);

// Ends the driver for `reason` through the registered end. Without one (a program that never set
// it up) the process aborts.
[[noreturn]] void EndDriver(EndReason reason);

}  // namespace padlink
