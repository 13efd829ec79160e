// The towns' road nodes, marked at the start of a game so that the route
// rules can tell town entries and unloading entries from other nodes.
#pragma once

// Every node of a town's list gets the town's index, its engine number as
// the value and its position in the list; an unloading entry gets node
// flag 2, any other but a dummy node flag 1.
void linkTownNodes();
