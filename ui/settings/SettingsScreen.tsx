import { CredentialsCard } from '../shell/auth/CredentialsCard';
import { BackupCard } from './BackupCard';

/** The Settings screen: the credentials card first, then the backup card; the other cards come with their features. */
export default function SettingsScreen() {
  return (
    <section className="screen mx-auto max-w-4xl space-y-6 p-6" data-screen="settings">
      <CredentialsCard />
      <BackupCard />
    </section>
  );
}
