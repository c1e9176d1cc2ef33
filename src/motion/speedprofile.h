#pragma once

namespace motion {

// The speed along one block from where the machine is now to the block's end: accelerate to
// the nominal speed (or slow down to it after an override), cruise, and slow down to the exit
// speed, every change at the block's acceleration. Speeds in mm/s, lengths in mm.
struct SpeedProfile
{
    double speed = 0;     // now
    double top = 0;       // reached after the first phase
    double exit = 0;      // at the end of the block (lower than asked when it cannot be reached)
    double accel = 0;
    double firstDistance = 0;  // speeding up or slowing down to top
    double cruiseDistance = 0; // at top
    double lastDistance = 0;   // slowing down to exit

    static SpeedProfile plan(double remaining, double speed, double nominal, double exit, double accel);
    double duration() const;

    struct Move
    {
        double distance = 0;
        double speed = 0; // afterwards
        double time = 0;  // used: less than asked when the block ends first
        bool finished = false;
    };
    // Follows the profile for at most dt seconds.
    Move follow(double dt) const;
};

// Slowing down at accel for at most dt seconds (a feed hold), over at most remaining mm.
SpeedProfile::Move brake(double remaining, double speed, double accel, double dt);

} // namespace motion
