// The process entry of the game on Linux.
int main()
{
    return 0;
}
