#pragma once
// What an engine draws its fuel or charge from: the tank part the engine's record names
// (part kind 5). The tank counts its contents down, reports when it is empty and scales
// an electric motor's throttle when it is a battery running low. Main thread only,
// inside the fixed physics step.

namespace flight {

class FuelSource {
public:
    virtual ~FuelSource() = default;

    // Takes rate x 1.1 x dt (rate 0 or more, dt in s) and answers whether the tank is
    // now empty; an empty tank answers true at every burn.
    [[nodiscard]] virtual bool burn(float rate, float dtSeconds) = 0;
    [[nodiscard]] virtual bool isEmpty() const = 0;
    // 0..1: below 1 only for a battery that runs low.
    [[nodiscard]] virtual float batteryFactor() const = 0;
};

}  // namespace flight
