#pragma once
// The computer side's strategy on standard levels: what to train and when to garrison, defend or
// attack. It goes through the same Team::QueueUnit and stance calls as the player's HUD.

class Team;

class TeamAi {
public:
    // Sorts the side's buildable kinds in place by Unit::buyOrder (unlisted kinds first).
    explicit TeamAi(Team* team);

    Team* team = nullptr;
    float lastGarrisonTime = 0.0f;
    float lastBuildUpdate = 0.0f;

    // The per-frame decision, run by the level once the battle has started.
    void Update();

    bool ShouldGarrison();
    bool ShouldUnGarrison();
    bool ShouldAttack();
    bool ShouldDefend();
    // Own military population over the enemy's (1 when the enemy has none).
    float BalanceOfPowersRatio() const;
    // Own military population minus the enemy's.
    float BalanceOfPowers() const;

private:
    void UpdateBuild();
    void UpdateStance();
    int Giants() const;
    bool IsUnderFire() const;
    float DistanceFromWall(float x) const;
};
